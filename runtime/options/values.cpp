/*
 * Turns the text of option values into numbers, and a rule's limits back into words. Digits go
 * through readCount, which the thousandths and size readers build on. ValueRule::read picks a
 * reader by kind and adds the lower limit, which the readers know nothing of; error wraps what
 * range writes.
 */
#include "runtime/options/values.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

bool readCount(const char* text, long limit, long& out) {
    // strtol would skip leading blanks and take a sign, so the first character must be a digit;
    // this also refuses empty text.
    if (text == nullptr || *text < '0' || *text > '9') return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || v > limit) return false;
    out = v;
    return true;
}

bool readThousandths(const char* text, long limit, long& out) {
    if (text == nullptr) return false;
    const char* point = std::strchr(text, '.');
    const std::string whole = point != nullptr ? std::string(text, static_cast<std::size_t>(point - text)) : text;
    const std::string decimals = point != nullptr ? point + 1 : "";
    if (point != nullptr && (decimals.empty() || decimals.size() > 3)) return false;
    if (decimals.find_first_not_of("0123456789") != std::string::npos) return false;
    long units = 0;
    // An empty whole part fails here, so ".5" is refused. Capping at limit / 1000 keeps the
    // multiplication below from overflowing.
    if (!readCount(whole.c_str(), limit / 1000, units)) return false;
    long fraction = 0;
    if (!decimals.empty()) {
        // Padded on the right to three digits: "5" becomes 500, "05" becomes 050, which is 50 in
        // base 10.
        fraction = std::strtol((decimals + std::string(3 - decimals.size(), '0')).c_str(), nullptr, 10);
    }
    const long v = units * 1000 + fraction;
    // With a limit of 4000, "4.5" passes the cap on whole units but makes 4500.
    if (v > limit) return false;
    out = v;
    return true;
}

bool readSize(const char* text, long& width, long& height) {
    if (text == nullptr) return false;
    const char* x = std::strchr(text, 'x');
    if (x == nullptr) return false;
    auto side = [](const std::string& digits, long& out) {
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return false;
        // The digits are already checked, so readCount can fail only on overflow.
        if (!readCount(digits.c_str(), LONG_MAX, out)) out = LONG_MAX;
        return true;
    };
    // The split is at the first x, so "640x480x2" fails on its second side, with width already
    // written.
    return side(std::string(text, static_cast<std::size_t>(x - text)), width) && side(x + 1, height);
}

bool ValueRule::read(const char* text, long& out) const {
    long n = 0;
    if (kind == ValueKind::Choice) {
        if (!readCount(text, LONG_MAX, n)) return false;
        for (int i = 0; i < choiceCount; ++i) {
            if (choices[i] == n) {
                out = n;
                return true;
            }
        }
        return false;
    }
    const bool read = kind == ValueKind::Decimal ? readThousandths(text, max, n) : readCount(text, max, n);
    if (!read || n < min) return false;
    out = n;
    return true;
}

std::string ValueRule::text(long value) const {
    if (kind != ValueKind::Decimal) return std::to_string(value);
    // Adding 1000 keeps leading zeros: 50 gives "1050", then "050", trimmed to "05", so the result
    // is "0.05".
    std::string decimals = std::to_string(1000 + value % 1000).substr(1);
    while (!decimals.empty() && decimals.back() == '0') decimals.pop_back();
    return std::to_string(value / 1000) + (decimals.empty() ? "" : "." + decimals);
}

std::string ValueRule::range() const {
    if (kind != ValueKind::Choice) return text(min) + " to " + text(max);
    std::string list;
    for (int i = 0; i < choiceCount; ++i) {
        if (i > 0) list += i + 1 == choiceCount ? " or " : ", ";
        list += std::to_string(choices[i]);
    }
    return list;
}

std::string ValueRule::error(const char* option) const {
    if (kind == ValueKind::Choice) return std::string(option) + " needs " + range() + " " + noun;
    if (kind == ValueKind::Decimal) return std::string(option) + " needs " + noun + " from " + range() + ", to three decimals";
    return std::string(option) + " needs " + noun + " from " + range();
}
