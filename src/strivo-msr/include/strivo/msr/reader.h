// The magnetic stripe reader as a C++ object: the UnifiedPOS / OPOS MSR
// device model (open by logical device name, claim, enable, data and error
// events, the track data and parsed card fields) over the simulated reader,
// serial / USB-CDC readers and keyboard-wedge readers.
//
//   strivo::msr::Reader reader;
//   reader.OnData([&](const strivo::msr::DataEvent&) {
//       std::string account = reader.AccountNumber();
//       reader.SetDataEventEnabled(true);  // ready for the next card
//   });
//   if (!reader.Open("QuellorUSBMiniMSR") || !reader.Claim(1000)) { ... }
//   reader.SetDeviceEnabled(true);
//   reader.SetDataEventEnabled(true);
//   for (;;) strivo::msr::WaitForEvents(std::chrono::milliseconds(-1));
//
// Threads and events. A Reader is used from one thread, the one that
// delivers its events. What the reader reports becomes the device's state at
// once (DataCount, State, AutoDisable, PowerState), whether or not that
// thread is busy; the events for it are queued for that thread, and the
// process has one such queue. A program with a main loop of its own
// polls EventFd() (readable while events are pending) and calls
// DeliverEvents(); a program without one calls WaitForEvents(). Callbacks
// run inside those calls, one at a time, never nested. A callback may call
// any member of its Reader (Close included) but must not destroy it.
//
// Results. Methods and property changes answer a Result: the OPOS result
// code (OPOS_SUCCESS, OPOS_E_CLOSED ... of strivo/msr/opos_constants.h) and
// the extended code. Getters answer the property's value; on a closed
// device that is the value a closed OPOS control answers (0, false, "").
#pragma once

#include "strivo/msr/export.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace strivo::msr {

// The library's version, "1.0.0" style.
STRIVO_MSR_API const char* LibraryVersion();

// The outcome of a method or a property change.
struct Result {
    std::int32_t code = 0;      // OPOS_SUCCESS (0) or OPOS_E_CLOSED (101) .. OPOS_E_EXTENDED (114)
    std::int32_t extended = 0;  // ResultCodeExtended after the call
    bool ok() const { return code == 0; }
    explicit operator bool() const { return ok(); }
};

// The OPOS name of a result code: "OPOS_SUCCESS", "OPOS_E_CLOSED" ...
// "OPOS_E_EXTENDED"; for any other number its decimal digits.
STRIVO_MSR_API std::string ResultCodeName(std::int32_t code);
// The OPOS name of a per-track error code: "OPOS_SUCCESS" for 0,
// "OPOS_EMSR_START", "OPOS_EMSR_END", "OPOS_EMSR_PARITY", "OPOS_EMSR_LRC"
// for 201..204, "OPOS_E_FAILURE" for 111 (a track the reader could not
// record); for any other number its decimal digits.
STRIVO_MSR_API std::string TrackErrorName(std::int32_t code);

// Track bits of TracksToRead.
inline constexpr std::int32_t kTrack1 = 1;
inline constexpr std::int32_t kTrack2 = 2;
inline constexpr std::int32_t kTrack3 = 4;
inline constexpr std::int32_t kTrack4 = 8;

enum class ErrorReportingType : std::int32_t { Card = 0, Track = 1 };
enum class BinaryConversion : std::int32_t { None = 0, Nibble = 1, Decimal = 2 };
enum class PowerNotify : std::int32_t { Disabled = 0, Enabled = 1 };
enum class HealthLevel : std::int32_t { Internal = 1, External = 2, Interactive = 3 };
// The application's answer to an input error (OPOS_ER_*).
enum class ErrorResponse : std::int32_t { Retry = 11, Clear = 12, ContinueInput = 13 };

// A card was read. The track data and parsed fields are in the Reader's
// properties while the callback runs (and until the next event). The device
// has set DataEventEnabled false; set it true again for the next card.
struct DataEvent {
    std::int32_t status = 0;                // the OPOS Status: track lengths, track 1 in the lowest byte
    std::array<std::int32_t, 4> lengths{};  // the same lengths, one per track
};

// A swipe could not be read (or swipes were lost). The callback may change
// response; it starts as the locus's default.
struct ErrorEvent {
    std::int32_t resultCode = 0;          // OPOS_E_FAILURE, or OPOS_E_EXTENDED with per-track codes
    std::int32_t resultCodeExtended = 0;  // as the control gives it (the packed track codes, or lost swipes)
    std::int32_t locus = 0;               // OPOS_EL_INPUT or OPOS_EL_INPUT_DATA
    // With ErrorReportingType Track: 0, OPOS_EMSR_START .. OPOS_EMSR_LRC or
    // OPOS_E_FAILURE for tracks 1 to 4 (unpacked from resultCodeExtended);
    // all 0 otherwise. The tracks read well are in the Reader's track
    // properties.
    std::array<std::int32_t, 4> trackErrors{};
    // Clear drops the error and the cards queued when the event went out
    // (a card read while the callback runs stays queued); Retry keeps
    // those cards; ContinueInput delivers them first, then the error again
    // with locus OPOS_EL_INPUT.
    ErrorResponse response = ErrorResponse::Clear;
    // Why the input failed, for people: each failed track with its fault
    // and where it is ("track 2: parity error at character 7"), the reason
    // of a read that failed as a whole (a byte or key the reader should not
    // send, a framing that does not match), or the swipes lost on a full
    // queue. Never empty.
    std::string reason;
};

// The reader's power changed (OPOS_SUE_POWER_ONLINE .. _OFF_OFFLINE), or a
// service-specific status.
struct StatusUpdateEvent {
    std::int32_t status = 0;
};

// A service-specific event. The callback may change data and text.
struct DirectIOEvent {
    std::int32_t eventNumber = 0;
    std::int32_t data = 0;
    std::string text;
};

// The reader's capabilities, known once the device is open.
struct Capabilities {
    bool iso = false;                 // CapISO
    bool jisOne = false;              // CapJISOne
    bool jisTwo = false;              // CapJISTwo
    bool transmitSentinels = false;   // CapTransmitSentinels
    std::int32_t powerReporting = 0;  // CapPowerReporting: OPOS_PR_NONE / STANDARD / ADVANCED
};

// Everything a data event leaves in the properties, in one piece.
struct CardData {
    std::array<std::vector<std::uint8_t>, 4> tracks;  // Track1Data .. Track4Data
    std::string accountNumber, expirationDate, title, firstName, middleInitial, surname, suffix, serviceCode,
        track1DiscretionaryData, track2DiscretionaryData;
};

// The services that drive readers, by the names device entries give them.
inline constexpr const char* kSimulatedService = "Strivo.SimulatedMSR";  // strivo/msr/simulated.h
// Settings "Port" (e.g. /dev/ttyACM0) and "Baud" (9600 when not given).
inline constexpr const char* kSerialService = "Strivo.SerialMSR";
// Setting "Device": the reader's input device (/dev/input/by-id/...).
inline constexpr const char* kWedgeService = "Strivo.WedgeMSR";
// Settings "File" (a capture file, strivo/msr/reader_activity.h), "Speed"
// ("realtime", the default, or "fast") and "Loop" ("no" or "yes"); any
// setting of the reader recorded overrides the one recorded.
inline constexpr const char* kReplayService = "Strivo.ReplayMSR";

// One device entry: a logical device name, the service that drives it and
// that service's settings (e.g. "Port" -> "/dev/ttyACM0").
struct DeviceEntry {
    std::string logicalName;
    std::string service;
    std::map<std::string, std::string> settings;
};

// Where Open finds a logical device name's entry.
class STRIVO_MSR_API DeviceSource {
public:
    // The store that the Strivo console and strivo-devices keep:
    // $XDG_DATA_HOME/strivo/registry.reg (~/.local/share/strivo/...).
    static DeviceSource DefaultStore();
    // A store file of the same format at another path (it need not exist:
    // a missing file holds no entries; a damaged one fails Open with
    // OPOS_E_FAILURE and a message on stderr).
    static DeviceSource StoreFile(std::string path);
    // A table held in memory. Names compare without regard to ASCII case.
    static DeviceSource Table(std::vector<DeviceEntry> entries);

    DeviceSource(const DeviceSource&);
    DeviceSource& operator=(const DeviceSource&);
    ~DeviceSource();

    struct Impl;

private:
    friend class Reader;
    explicit DeviceSource(std::shared_ptr<const Impl> impl);
    const Impl& impl() const { return *impl_; }
    std::shared_ptr<const Impl> impl_;
};

class STRIVO_MSR_API Reader {
public:
    // A closed reader that will look its devices up in source.
    explicit Reader(DeviceSource source = DeviceSource::DefaultStore());
    // Closes the device if it is open (disable, release, close).
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Event callbacks, replacing the one set before; an empty function
    // removes it. Return nothing: an ErrorEvent or DirectIOEvent callback
    // answers through its argument. DataEvent and
    // ErrorEvent come only while DataEventEnabled is true and FreezeEvents
    // false; the other two whenever FreezeEvents is false.
    void OnData(std::function<void(const DataEvent&)> callback);
    void OnError(std::function<void(ErrorEvent&)> callback);
    void OnStatusUpdate(std::function<void(const StatusUpdateEvent&)> callback);
    void OnDirectIO(std::function<void(DirectIOEvent&)> callback);

    // Methods. Each returns the OPOS result (ResultCode and
    // ResultCodeExtended right after the call).
    // Open: OPOS_E_NOEXIST when the source has no such logical name,
    // OPOS_E_NOSERVICE when its service is unknown or cannot start,
    // OPOS_E_ILLEGAL when already open.
    Result Open(const std::string& logicalName);
    // Claim: timeoutMs -1 waits for ever; OPOS_E_TIMEOUT when another
    // process holds the device that long, OPOS_E_NOHARDWARE without reader.
    Result Claim(std::int32_t timeoutMs);
    Result Release();
    Result Close();
    // Discards the cards and errors not yet delivered, including those read
    // while the program was busy: their events are not delivered.
    // OPOS_E_CLAIMED when another Reader or program holds the claim,
    // OPOS_E_NOTCLAIMED when nobody does.
    Result ClearInput();
    // Runs the health check; its text is then in CheckHealthText().
    Result CheckHealth(HealthLevel level);
    // A service-specific command; data and text are passed in and out.
    Result DirectIO(std::int32_t command, std::int32_t& data, std::string& text);

    // Settable properties: each returns the OPOS result of the change
    // (OPOS_E_CLOSED when not open, OPOS_E_ILLEGAL for a value the device
    // refuses, OPOS_E_NOTCLAIMED for DeviceEnabled without the claim).
    Result SetDeviceEnabled(bool enabled);
    Result SetDataEventEnabled(bool enabled);
    Result SetFreezeEvents(bool frozen);
    Result SetAutoDisable(bool autoDisable);
    Result SetDecodeData(bool decode);
    Result SetParseDecodeData(bool parse);
    Result SetTransmitSentinels(bool transmit);
    Result SetTracksToRead(std::int32_t tracks);  // kTrack1 | kTrack2 ...
    Result SetErrorReportingType(ErrorReportingType type);
    Result SetBinaryConversion(BinaryConversion conversion);
    Result SetPowerNotify(PowerNotify notify);

    // Their values: each returns the property as it stands now.
    bool DeviceEnabled() const;
    bool DataEventEnabled() const;
    bool FreezeEvents() const;
    bool AutoDisable() const;
    bool DecodeData() const;
    bool ParseDecodeData() const;
    bool TransmitSentinels() const;
    std::int32_t TracksToRead() const;
    ErrorReportingType GetErrorReportingType() const;
    BinaryConversion GetBinaryConversion() const;
    PowerNotify GetPowerNotify() const;

    // Read-only properties: each returns the property as it stands now.
    std::int32_t State() const;  // OPOS_S_CLOSED / IDLE / BUSY / ERROR
    bool Claimed() const;
    std::int32_t ResultCode() const;  // of the last method or property change
    std::int32_t ResultCodeExtended() const;
    std::int32_t DataCount() const;   // cards queued, not yet delivered
    std::int32_t PowerState() const;  // OPOS_PS_*
    Capabilities GetCapabilities() const;
    std::string CheckHealthText() const;
    std::string DeviceControlDescription() const;
    std::int32_t DeviceControlVersion() const;  // major * 1000000 + minor * 1000 + build
    std::string DeviceServiceDescription() const;
    std::int32_t DeviceServiceVersion() const;
    std::string PhysicalDeviceDescription() const;
    std::string PhysicalDeviceName() const;

    // The data of the last card delivered. TrackData(track) for track 1..4:
    // the decoded characters when DecodeData is true, else one byte per
    // character code (or the BinaryConversion text); empty for any other
    // track number.
    std::vector<std::uint8_t> TrackData(int track) const;
    std::string AccountNumber() const;
    std::string ExpirationDate() const;  // YYMM
    std::string Title() const;
    std::string FirstName() const;
    std::string MiddleInitial() const;
    std::string Surname() const;
    std::string Suffix() const;
    std::string ServiceCode() const;
    std::string Track1DiscretionaryData() const;
    std::string Track2DiscretionaryData() const;
    // Returns all of the above at once.
    CardData Data() const;

    // The card types of the device model (since symbol version
    // STRIVO_MSR_1.1). CardType(): what the last card delivered was, told by
    // its tracks: "BANK" (a bank card), "AAMVA" (a North American driver's
    // licence or ID card), or empty when it was neither or ParseDecodeData
    // was false. A licence leaves the bank card's fields above empty.
    // CardPropertyList(): the names RetrieveCardProperty answers for that
    // card: for BANK AccountNumber, ExpirationDate, FirstName,
    // MiddleInitial, ServiceCode, Suffix, Surname, Title; for AAMVA Address,
    // BirthDate, City, Class, Endorsements, ExpirationDate, EyeColor,
    // FirstName, Gender, HairColor, Height, LicenseNumber, MiddleInitial,
    // PostalCode, Restrictions, State, Suffix, Surname, Weight; and
    // "_AccountMismatch" for a bank card whose tracks 1 and 2 carry
    // different account numbers (its fields are then track 1's).
    // RetrieveCardProperty(name): the value of one of those names (empty
    // when the card does not carry it); for any other name empty, with
    // ResultCode() OPOS_E_ILLEGAL (OPOS_E_CLOSED when the device is closed).
    std::string CardType() const;
    std::vector<std::string> CardPropertyList() const;
    std::string RetrieveCardProperty(const std::string& name);

    // The device statistics of the device model (since symbol version
    // STRIVO_MSR_1.2), kept per logical device while the program runs:
    // GoodReadCount, FailedReadCount, UnreadableCardCount and, for tracks 1
    // to 4, MissingStartSentinelTrackNCount and ParityLRCErrorTrackNCount.
    // The methods need the device claimed and enabled. names: statistics
    // separated by commas, or "" (all), "U_" (all the device model defines),
    // "M_" (the maker's own: none); an unknown name is OPOS_E_ILLEGAL.
    // RetrieveStatistics gives the XML document of device statistics
    // (<UPOSStat> with <Parameter><Name>..</Name><Value>..</Value>);
    // UpdateStatistics takes "Name=value,...".
    bool CapStatisticsReporting() const;
    bool CapUpdateStatistics() const;
    Result RetrieveStatistics(const std::string& names, std::string& xml);
    Result ResetStatistics(const std::string& names);
    Result UpdateStatistics(const std::string& namesAndValues);

    // The per-track error codes of the last error when ResultCode is
    // OPOS_E_EXTENDED (ErrorReportingType Track), else all 0.
    std::array<std::int32_t, 4> TrackErrors() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The process's event queue, shared by every Reader.
//
// A descriptor that is readable while events wait to be delivered (an
// eventfd, close-on-exec, non-blocking; owned by the library, never close
// it). Poll it for POLLIN in any main loop, then call DeliverEvents().
STRIVO_MSR_API int EventFd();
// Delivers what is pending, on the calling thread, and returns the number of
// events the Readers received (with or without a callback for them).
STRIVO_MSR_API int DeliverEvents();
// Waits up to timeout (negative: for ever) for events, then delivers them.
// Returns the number of events the Readers received: 0 when the time ran
// out or a signal interrupted the wait.
STRIVO_MSR_API int WaitForEvents(std::chrono::milliseconds timeout);

// The library's log (since symbol version STRIVO_MSR_1.2).
//
// The library says some things for people that no result code carries: a
// reader that went away or came back, swipes lost on a full input queue and
// how many, why a swipe could not be read, a device entry or store file it
// cannot use, a card whose tracks disagree. By default each is one line on
// stderr: "<who> (<logical name>): <message>". A program that keeps a log of
// its own takes them with SetLogSink.
enum class LogLevel : std::int32_t {
    Error = 0,    // something the program or its user has to put right (Open failed on it)
    Warning = 1,  // something went wrong and the library carries on (a lost swipe, a reader gone)
    Info = 2,     // how things stand (a reader back, a read that failed and why)
};
// A message: its level, the logical name of the device it is about (empty
// when it is about none) and the text (one line, no newline, UTF-8).
using LogSink = std::function<void(LogLevel level, const std::string& logicalName, const std::string& message)>;
// Sets where the library's messages go, for the whole process, replacing the
// sink set before; an empty function goes back to stderr. The sink is called
// from whichever thread has something to say (the program's, a device
// thread, a reader's thread), possibly from several at once, and must not
// call a Reader: hand the message on (queue it, write it) and return.
STRIVO_MSR_API void SetLogSink(LogSink sink);

}  // namespace strivo::msr
