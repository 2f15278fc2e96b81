// The kinds of value an option takes, each with its limits. A row's rule
// reads the value and gives, from the same limits, the error for a value out
// of them and the range its --help and manual entry state ("@RANGE@" in their
// text), so the three cannot drift apart.
#pragma once

#include <string>

enum class ValueKind {
    Count,   // a whole number from min to max
    Time,    // milliseconds from min to max, read as a count
    Size,    // WIDTHxHEIGHT, each side from min to max
    Choice,  // one of the numbers in `choices`
    Decimal, // a number with up to three decimals ("0.5"), kept in thousandths from min to max
};

struct ValueRule {
    ValueKind kind;
    long min, max;         // Count and Time: the value's; Size: each side's
    const char* noun;      // the error's words for the value: "a whole number of processes"
    const long* choices;   // Choice: the numbers, in the order they are listed
    int choiceCount;

    // The value in `text` within the rule's limits (not for Size): true, with `out`.
    bool read(const char* text, long& out) const;
    // The range as the error, --help and the manual state it: "1 to 64", "16 to 16384", "2, 4, 8 or 16",
    // "0.25 to 4".
    std::string range() const;
    // A value as it is written on the command line: "60"; for a Decimal, 500 is "0.5".
    std::string text(long value) const;
    // What the option named `option` needs, for a value that is missing or out of the rule:
    // "--jobs needs a whole number of processes from 1 to 64", "--msaa needs 2, 4, 8 or 16 samples per pixel".
    std::string error(const char* option) const;
};

// A whole non-negative decimal number no larger than `limit`.
bool readCount(const char* text, long limit, long& out);

// A non-negative number with at most three decimals ("2", "0.25", "1.5"), in
// thousandths, no larger than `limit` thousandths.
bool readThousandths(const char* text, long limit, long& out);

// "WIDTHxHEIGHT" in whole pixels; false when the text is not of that form.
// A side too large for a long reads as LONG_MAX, so it is out of range, not malformed.
bool readSize(const char* text, long& width, long& height);
