// The check of a video joined from a capture's own pieces. Each piece's
// process decoded every frame of its piece in its own check, side by side
// with the others drawing; decoding the joined copy again from end to end was
// the serial end of the capture (18 s for the whole demo at 60 fps). The copy
// is checked against the pieces instead: the same picture packets, byte for
// byte and in the same order, the same codec set-up, and the frames at every
// piece's start decoded in the joined file itself, where a player crosses
// from one piece into the next.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The picture packets of one video, in decode order.
struct VideoPackets {
    // Per packet: its size, its flags (a keyframe's "K") and the checksum of
    // its bytes (128-bit MurmurHash3), as ffprobe gives them.
    std::vector<std::string> packets;
    // Each packet's presentation time, in num/den seconds.
    std::vector<std::int64_t> pts;
    std::int64_t timeBaseNum = 0, timeBaseDen = 0;
    // The checksum of the codec's set-up that the container keeps beside the
    // packets (H.264's parameter sets); empty when it keeps none.
    std::string setup;
};

// Lists the picture packets of the video at `path`; false with a reason.
bool listVideoPackets(const std::string& ffprobe, const std::string& path, VideoPackets& video, std::string& why);

// Parses ffprobe's compact listing of packets and of the stream (the text
// listVideoPackets reads); false with a reason when a line is not one.
bool parseVideoPackets(const std::string& text, VideoPackets& video, std::string& why);

// The first difference between the joined video's packets and its pieces',
// one after the other ("" when they agree): a packet lost, doubled, out of
// place or changed, or a piece whose codec set-up is not the joined file's.
// `firstPackets` gets the index of each piece's first packet in the joined video.
std::string compareWithPieces(const VideoPackets& joined, const std::vector<VideoPackets>& pieces,
                              std::vector<std::size_t>& firstPackets);

// ffprobe's -read_intervals text that reads `count` packets from each of the
// given packets of `video` on: each interval starts at that packet's time,
// rounded up to the microsecond, so the seek lands on the packet itself when
// it is a keyframe.
std::string intervalsFrom(const VideoPackets& video, const std::vector<std::size_t>& packets, int count);

// Checks the joined video at `path`, whose packets listVideoPackets gave as
// `joined`, against its pieces' packets: the packets compared, then the
// first frames of every piece decoded in the joined file (by a few decoders
// side by side, each over some of the pieces), without a word from the
// decoder. False with a reason.
bool checkJoinedVideo(const std::string& ffprobe, const std::string& path, const VideoPackets& joined,
                      const std::vector<VideoPackets>& pieces, std::string& why);
