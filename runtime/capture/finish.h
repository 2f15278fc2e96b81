// The end of every output: a one-process capture, a capture in stretches and
// a join all finish here. The sink is finished (an encoder or join verified),
// a directory gets its soundtrack, the work is moved into place (or beside an
// existing output when a stop cut it short) and one summary line says how it
// ended. Nothing reaches the final name that did not pass every check.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "runtime/capture/output.h"
#include "runtime/capture/parts.h"
#include "runtime/capture/progress.h"
#include "runtime/capture/sinks.h"
#include "runtime/audio/soundtrack.h"

struct OutputEnd {
    FrameSink* sink = nullptr;                 // finished here; its error explains a failure
    RenderedAudio* soundtrack = nullptr;       // a directory's, cut here to the frames kept
    const PartRange* part = nullptr;           // a directory part's tag, cut to the frames kept
    std::function<bool(const std::string& work, std::string& error)> seal;  // last step before the move into place
    FrameTiming timing;                        // the frames asked for, where the soundtrack starts
    std::int64_t kept = 0, total = 0;          // frames the output holds, of those asked for
    bool stopped = false;                      // a stop request ended it early
    bool failed = false;                       // the frames could not all be made
    std::string error;                         // why (else the sink's reason)
    bool said = false;                         // the failure was explained already
};

// How the summary is given: the capture's progress line, or a join's own.
using OutputSummary = std::function<void(CaptureEnd end, std::int64_t kept, const std::string& where)>;

// Finishes `end` into `output`; returns the exit status (0, 1, or 130 for a
// stop). A stretch, which writes where its parent said, has no output of its
// own (nullptr): its parent moves the whole into place.
int finishOutput(CaptureOutput* output, OutputEnd& end, const OutputSummary& summary);

// The summary of a capture through its progress line, with the name as the user gave it.
OutputSummary progressSummary(Progress& progress, const CaptureOutput* output, const std::string& shownName);

// Cuts the soundtrack of the frames of `timing` to the sound of the first `kept`.
void keepSoundtrackOf(RenderedAudio& audio, const FrameTiming& timing, std::int64_t kept);
