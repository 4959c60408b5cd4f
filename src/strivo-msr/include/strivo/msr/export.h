// Which declarations the reader library makes visible to programs.
//
// The library is built with hidden visibility: nothing leaves it unless
// STRIVO_MSR_API marks it, and only declarations in the installed headers
// carry the mark. Those headers form two tiers of one interface:
//
// - the typed Reader (strivo/msr/reader.h, strivo/msr/simulated.h, with
//   strivo/msr/opos_constants.h and strivo/msr/msr_dispids.h) and the
//   readers' activity with capture files (strivo/msr/reader_activity.h):
//   what most programs want; C++17;
// - the automation tier, for a container that hosts the MSR control through
//   dispatch as the Strivo console does: variants, dispatch, the user-
//   interface thread's queue and the class table (strivo/com/*.h), the
//   registry store and registrar (strivo/registry/*.h), and the control's
//   class registration and CLSID, the device entries, the service table and
//   its setting checks, the simulated reader, the test cards and the claim
//   lock (strivo/msr/control_class.h, device_entries.h, service_factory.h,
//   msr_service.h, simulated_reader.h, test_cards.h, claim_lock.h); C++20.
//
// Both carry the symbol version STRIVO_MSR_1 (what was added to them later,
// a node of its own that inherits the one before: STRIVO_MSR_1.1, the
// Reader's card types; STRIVO_MSR_1.2, the log sink, the Reader's device statistics and the readers' activity) and keep
// their meaning and binary layout for as long as the SONAME libstrivo-msr.so.1 stands; a change that breaks either
// bumps the SONAME.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define STRIVO_MSR_API __attribute__((visibility("default")))
#else
#define STRIVO_MSR_API
#endif
