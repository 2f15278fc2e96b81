#include "runtime/capture/finish.h"

#include <cstdio>

#include "runtime/capture/formats.h"
#include "runtime/sys/checksum.h"
#include "runtime/sys/file_io.h"
#include "runtime/play/frame_timing.h"

namespace {

// A reason that names a file of the work as the file of the output it becomes:
// the hidden working name means nothing to the user.
std::string asOutput(const CaptureOutput& output, const std::string& error) {
    const std::string work = output.work();
    const std::size_t at = error.find(work);
    if (work.empty() || at == std::string::npos) return error;
    std::string shown = output.finalName();
    if (work.back() == '/' && (shown.empty() || shown.back() != '/')) shown += '/';
    return error.substr(0, at) + shown + error.substr(at + work.size());
}

}  // namespace

int finishOutput(CaptureOutput* output, OutputEnd& end, const OutputSummary& summary) {
    bool ok = !end.failed;
    std::string error = end.error;
    // The sink always ends (its children waited for), even after a failure.
    const bool finished = end.sink == nullptr || end.sink->finish();
    // A join that a stop ended holds nothing to keep.
    if (!finished && end.sink->stopped) {
        end.stopped = true;
        end.kept = 0;
    }
    // Stopped before the first frame: nothing to keep, whatever the encoder made of it.
    if (ok && end.stopped && end.kept == 0) {
        summary(CaptureEnd::Stopped, 0, output != nullptr ? output->finalName() : "");
        return 130;
    }
    // The sink's reason, completed by its finish (an encoder's last words).
    if ((ok && !finished) || (!ok && error.empty() && end.sink != nullptr)) error = end.sink->error;
    if (!finished) ok = false;
    if (end.said) error.clear();
    if (!ok && error.empty() && !end.said) error = "capture failed";
    if (output == nullptr) {
        if (!ok && !error.empty()) std::fprintf(stderr, "nimbus-vale: %s\n", error.c_str());
        summary(ok ? CaptureEnd::Complete : CaptureEnd::Failed, end.kept, "");
        return ok ? (end.stopped ? 130 : 0) : 1;
    }
    if (ok && end.soundtrack != nullptr) {
        keepSoundtrackOf(*end.soundtrack, end.timing, end.kept);
        if (!writeWav(output->work() + kSoundtrackFile, *end.soundtrack, error)) {
            ok = false;
            error = "cannot write the soundtrack: " + asOutput(*output, error);
        }
    }
    if (ok && end.part != nullptr) {
        PartRange kept = *end.part;
        kept.last = kept.first + end.kept - 1;
        // What the part holds, file by file, so a join finds any change.
        FileSums sums;
        std::vector<std::string> names = {kSoundtrackFile};
        for (std::int64_t n : frameNumbersIn(output->work())) names.push_back(frameFileName(n));
        for (const std::string& name : names) {
            std::string sum;
            if (!ok) break;
            if (fileSha256Hex(output->work() + name, sum, error)) {
                sums.emplace_back(name, sum);
            } else {
                ok = false;
                error = "cannot take the part's checksums: " + asOutput(*output, error);
            }
        }
        const std::string tag = directoryPartText(kept, sums);
        if (ok && !writeWholeFile(output->work() + kPartTagFile, std::vector<unsigned char>(tag.begin(), tag.end()), error)) {
            ok = false;
            error = "cannot write the part's tag: " + asOutput(*output, error);
        }
    }
    if (ok && end.seal && !end.seal(output->work(), error)) ok = false;
    // A capture cut short does not replace what the name held: it goes beside.
    const bool partial = end.stopped && end.kept < end.total && output->existed();
    const std::string where = partial ? output->partialName() : output->finalName();
    if (ok && !output->commit(where, error)) ok = false;
    if (!ok) {
        if (!error.empty()) std::fprintf(stderr, "nimbus-vale: %s\n", asOutput(*output, error).c_str());
        summary(CaptureEnd::Failed, end.kept, where);
        return 1;
    }
    const bool complete = end.kept >= end.total;
    summary(complete ? CaptureEnd::Complete : CaptureEnd::Stopped, end.kept, where);
    return complete ? 0 : 130;
}

OutputSummary progressSummary(Progress& progress, const CaptureOutput* output, const std::string& shownName) {
    return [&progress, output, shownName](CaptureEnd e, std::int64_t kept, const std::string& where) {
        // The name as given, unless the result went beside it.
        const bool asGiven = output == nullptr || where == output->finalName();
        progress.finish(e, kept, asGiven ? shownName : where, output != nullptr && output->existed());
    };
}

void keepSoundtrackOf(RenderedAudio& audio, const FrameTiming& timing, std::int64_t kept) {
    if (kept >= timing.frames()) return;
    keepSoundtrackMs(audio, timing.outputSpanMs(kept));
}
