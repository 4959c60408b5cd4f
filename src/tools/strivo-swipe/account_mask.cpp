#include "strivo-swipe/account_mask.h"

namespace swipe {

namespace {

constexpr std::size_t kMinNumberAtSeparator = 12;

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// Marks the hidden digits of a card number of n characters at text[at].
void HideNumber(std::vector<bool>& hidden, std::size_t at, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        if (HiddenDigit(i, n)) {
            hidden[at + i] = true;
        }
    }
}

}  // namespace

bool HiddenDigit(std::size_t i, std::size_t n)
{
    if (n >= 13) {
        return i >= 6 && i + 4 < n;
    }
    if (n >= 8) {
        return i + 4 < n;
    }
    return true;
}

std::string MaskAccountNumber(std::string_view account)
{
    std::string out(account);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (HiddenDigit(i, out.size())) {
            out[i] = '*';
        }
    }
    return out;
}

std::string MaskLicenseNumber(std::string_view number)
{
    constexpr std::size_t kShown = 4;
    std::string out(number);
    for (std::size_t i = 0; i + kShown < out.size(); ++i) {
        out[i] = '*';
    }
    return out;
}

std::vector<bool> HiddenCharacters(std::string_view text, std::string_view account)
{
    std::vector<bool> hidden(text.size(), false);
    const auto hideEvery = [&](std::string_view number) {
        for (std::size_t at = text.find(number); at != std::string_view::npos; at = text.find(number, at + 1)) {
            HideNumber(hidden, at, number.size());
        }
    };
    if (!account.empty()) {
        hideEvery(account);
    }
    // A number before a separator is the card number of undecoded data,
    // where the parser gave none: it is hidden there and wherever it comes
    // again (discretionary data may repeat it).
    for (std::size_t i = 0; i < text.size();) {
        if (!IsDigit(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && IsDigit(text[end])) {
            ++end;
        }
        if (end - i >= kMinNumberAtSeparator && end < text.size() && (text[end] == '^' || text[end] == '=')) {
            hideEvery(text.substr(i, end - i));
        }
        i = end;
    }
    return hidden;
}

std::string MaskText(std::string_view text, std::string_view account)
{
    const std::vector<bool> hidden = HiddenCharacters(text, account);
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (hidden[i]) {
            out[i] = '*';
        }
    }
    return out;
}

}  // namespace swipe
