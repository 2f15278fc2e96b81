// Running other programs to their end: their command lines, their output
// read back, where they are found, and the line of their messages that
// explains a failure. The processes themselves are started and waited for
// as signals.h says, so a stop reaches them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Adds `more` to the end of the command line `args`.
void appendArguments(std::vector<std::string>& args, const std::vector<std::string>& more);

// The lines of a program's output, without their newlines.
std::vector<std::string> outputLines(const std::string& text);

// The last line of a program's messages that says something (trimmed): not
// ffmpeg's "Last message repeated N times", which only counts the one before
// it. Empty when there is none.
std::string lastMessageLine(const std::string& text);

// What is kept of a program's messages by default: their end, which
// explains a failure.
constexpr std::size_t kLastMessages = 32768;
// Keeps every byte: an answer that must be read whole.
constexpr std::size_t kWholeAnswer = static_cast<std::size_t>(-1) / 4;

// Reads a program's messages from `fd` to their end and closes it. Only the
// end explains a failure, so a flood is cut to its last `keep` bytes.
void readMessages(int fd, std::string& into, std::size_t keep = kLastMessages);

// Searches PATH for an executable, as execvp would; empty when there is none.
std::string findOnPath(const char* program);

// Runs `args` with its standard output read back (its last `keep` bytes);
// false with a reason when it cannot start or does not end with status 0.
bool readCommandOutput(const std::vector<std::string>& args, std::string& output, std::string& why,
                       std::size_t keep = kLastMessages);
