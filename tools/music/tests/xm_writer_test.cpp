// The writer's output read back by libxmp, an independent XM reader.
#include <gtest/gtest.h>
#include <xmp.h>

#include <stdexcept>

#include "xm_writer.h"

namespace {

// Shared by all the tests below, so it has to stay valid: the rejection cases each spoil one thing
// in it and would prove nothing if it already failed. The round-trip checks repeat many of its
// values as literals, so a change here has to be made there too.
xm::Module smallModule() {
  xm::Module m;
  m.name = "round trip";
  m.channels = 4;
  m.speed = 5;
  m.bpm = 140;
  // Pattern 1 comes first and is used twice, so mixing up order count and pattern count, or
  // writing patterns in play order, shows up.
  m.orders = {1, 0, 1};
  m.restartPosition = 1;
  xm::Pattern a(16, 4);
  // Cell fields are note, instrument, volume column, effect and parameter; the last argument of
  // at() is the channel count. The volume column sets volume v as 0x10 + v, so 64 becomes 0x50.
  a.at(0, 0, 4) = {49, 1, 0x50, 0, 0};           // C-4, instrument 1, volume 64
  a.at(3, 1, 4) = {61, 2, 0x30, 0x04, 0x53};     // C-5 with vibrato
  a.at(7, 2, 4) = {xm::kKeyOff, 0, 0, 0, 0};
  a.at(9, 3, 4) = {0, 0, 0, 0x0F, 0x03};         // speed 3
  // The break leads from order 1 into pattern 1, whose 24 rows include row 12.
  a.at(15, 0, 4) = {0, 0, 0, 0x0D, xm::patternBreakParam(12)};
  xm::Pattern b(24, 4);
  b.at(5, 1, 4) = {58, 1, 0, 0x0E, 0xD2};        // A-4 delayed two ticks
  m.patterns = {a, b};

  xm::Instrument tone;
  tone.name = "tone";
  tone.volumeEnvelope.points = {{0, 0}, {4, 64}, {20, 40}, {60, 10}};
  tone.volumeEnvelope.sustainPoint = 2;
  tone.panningEnvelope.points = {{0, 20}, {30, 44}};
  tone.panningEnvelope.loopStart = 0;
  tone.panningEnvelope.loopEnd = 1;
  tone.fadeout = 0x300;
  xm::Sample s16;
  s16.name = "sixteen";
  // Values stay within -30000..29999 but jump where the modulo wraps: frame 21 is 27351 and frame
  // 22 is -29918. XM stores differences between frames, and this one, -57269, fits 16 bits only
  // modulo 65536, so the wrap-around is tested too.
  for (int i = 0; i < 300; ++i) s16.pcm.push_back(static_cast<std::int16_t>((i * 2731) % 60000 - 30000));
  s16.loop = xm::LoopType::Forward;
  s16.loopStart = 100;
  s16.loopLength = 200;  // to the end: libxmp rewrites frames after the loop for its interpolation
  s16.relativeNote = 12;
  s16.volume = 50;
  s16.panning = 90;
  tone.samples = {s16};

  xm::Instrument noise;
  noise.name = "noise";
  xm::Sample s8;
  s8.sixteenBit = false;
  // Covers the 8-bit range and wraps as well: frame 2 is 66, frame 3 is -93, a difference of -159
  // that is stored as 97.
  for (int i = 0; i < 200; ++i) s8.pcm.push_back(static_cast<std::int16_t>((i * 97) % 256 - 128));
  // A negative value shows that the byte is written and read as signed.
  s8.relativeNote = -3;
  s8.finetune = 16;
  noise.samples = {s8};
  m.instruments = {tone, noise};
  return m;
}

TEST(XmWriter, RoundTripsThroughLibxmp) {
  const xm::Module m = smallModule();
  const std::vector<std::uint8_t> bytes = xm::writeXm(m);
  xmp_context ctx = xmp_create_context();
  ASSERT_EQ(xmp_load_module_from_memory(ctx, bytes.data(), static_cast<long>(bytes.size())), 0);
  xmp_module_info info;
  xmp_get_module_info(ctx, &info);
  // The module data belongs to the context, so this reference and those taken from it are valid
  // only until the release at the end of the test.
  const xmp_module& mod = *info.mod;

  EXPECT_STREQ(mod.name, "round trip");
  EXPECT_EQ(mod.chn, 4);
  EXPECT_EQ(mod.spd, 5);
  EXPECT_EQ(mod.bpm, 140);
  ASSERT_EQ(mod.len, 3);
  EXPECT_EQ(mod.rst, 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(mod.xxo[i], m.orders[static_cast<std::size_t>(i)]);

  // Pattern cells. libxmp numbers notes one octave higher and stores set-volume + 1.
  const auto event = [&](int pat, int row, int ch) -> const xmp_event& {
    // libxmp keeps tracks in one shared list: the pattern gives the track number for a channel,
    // and the track holds the rows.
    return mod.xxt[mod.xxp[pat]->index[ch]]->event[row];
  };
  EXPECT_EQ(mod.xxp[0]->rows, 16);
  EXPECT_EQ(mod.xxp[1]->rows, 24);
  EXPECT_EQ(event(0, 0, 0).note, 49 + 12);
  EXPECT_EQ(event(0, 0, 0).ins, 1);
  EXPECT_EQ(event(0, 0, 0).vol, 0x40 + 1);
  EXPECT_EQ(event(0, 3, 1).note, 61 + 12);
  EXPECT_EQ(event(0, 3, 1).fxt, 0x04);
  EXPECT_EQ(event(0, 3, 1).fxp, 0x53);
  EXPECT_EQ(event(0, 7, 2).note, XMP_KEY_OFF);
  EXPECT_EQ(event(0, 9, 3).fxt, 0x0F);
  EXPECT_EQ(event(0, 9, 3).fxp, 0x03);
  EXPECT_EQ(event(0, 15, 0).fxt, 0x0D);
  // Row 12 is written as its decimal digits, one per nibble, hence 0x12 and not 0x0C.
  EXPECT_EQ(event(0, 15, 0).fxp, 0x12);
  EXPECT_EQ(event(1, 5, 1).note, 58 + 12);
  EXPECT_EQ(event(1, 5, 1).fxt, 0x0E);
  EXPECT_EQ(event(1, 5, 1).fxp, 0xD2);
  // An empty cell after a filled one shows that the reader is still aligned with the packed cells.
  EXPECT_EQ(event(1, 6, 1).note, 0);

  // Instruments and envelopes.
  ASSERT_EQ(mod.ins, 2);
  const xmp_instrument& tone = mod.xxi[0];
  EXPECT_STREQ(tone.name, "tone");
  EXPECT_EQ(tone.rls, 0x300 * 2);  // libxmp keeps fadeout at twice the XM value
  EXPECT_EQ(tone.aei.npt, 4);
  EXPECT_TRUE(tone.aei.flg & XMP_ENVELOPE_ON);
  EXPECT_TRUE(tone.aei.flg & XMP_ENVELOPE_SUS);
  EXPECT_EQ(tone.aei.sus, 2);
  // libxmp flattens envelope points into x, y pairs, so point i sits at 2i and 2i + 1.
  const int volumePoints[] = {0, 0, 4, 64, 20, 40, 60, 10};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(tone.aei.data[i], volumePoints[i]) << i;
  EXPECT_EQ(tone.pei.npt, 2);
  EXPECT_TRUE(tone.pei.flg & XMP_ENVELOPE_LOOP);
  EXPECT_EQ(tone.pei.lps, 0);
  EXPECT_EQ(tone.pei.lpe, 1);
  EXPECT_EQ(tone.pei.data[3], 44);
  EXPECT_EQ(tone.sub[0].vol, 50);
  EXPECT_EQ(tone.sub[0].pan, 90);
  EXPECT_EQ(tone.sub[0].xpo, 12);
  EXPECT_EQ(mod.xxi[1].sub[0].xpo, -3);
  EXPECT_EQ(mod.xxi[1].sub[0].fin, 16);

  // Sample data decoded back to the PCM that was written, for both widths.
  ASSERT_EQ(mod.smp, 2);
  // Samples of all instruments share one list, so the instrument's sid has to be followed to find
  // its sample.
  const xmp_sample& a = mod.xxs[tone.sub[0].sid];
  EXPECT_TRUE(a.flg & XMP_SAMPLE_16BIT);
  EXPECT_TRUE(a.flg & XMP_SAMPLE_LOOP);
  EXPECT_EQ(a.len, 300);
  EXPECT_EQ(a.lps, 100);
  // libxmp stores the loop's end, not its length: 100 + 200.
  EXPECT_EQ(a.lpe, 300);
  const auto* pcm16 = reinterpret_cast<const std::int16_t*>(a.data);
  // ASSERT stops at the first wrong frame; with delta coding one error would usually shift all
  // later frames and flood the output.
  for (int i = 0; i < 300; ++i) ASSERT_EQ(pcm16[i], m.instruments[0].samples[0].pcm[static_cast<std::size_t>(i)]) << i;
  const xmp_sample& b = mod.xxs[mod.xxi[1].sub[0].sid];
  EXPECT_FALSE(b.flg & (XMP_SAMPLE_16BIT | XMP_SAMPLE_LOOP));
  ASSERT_EQ(b.len, 200);
  const auto* pcm8 = reinterpret_cast<const std::int8_t*>(b.data);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(pcm8[i], m.instruments[1].samples[0].pcm[static_cast<std::size_t>(i)]) << i;

  xmp_release_module(ctx);
  xmp_free_context(ctx);
}

TEST(XmWriter, EncodesCellsAndHeaderAsTheFormatLaysThemOut) {
  xm::Pattern p(1, 4);
  p.at(0, 0, 4) = {49, 1, 0, 0, 0};
  p.at(0, 1, 4) = {xm::kKeyOff, 0, 0, 0, 0};
  p.at(0, 2, 4) = {0, 0, 0, 0x0D, 0x10};
  const std::vector<std::uint8_t> packed = xm::packPattern(p);
  // A byte with the top bit set says which fields follow: 1 note, 2 instrument, 4 volume, 8
  // effect, 16 parameter. Note and instrument give 0x83, a note alone 0x81, effect and parameter
  // 0x98. The untouched fourth channel still needs its 0x80, or the following cells would shift by
  // one channel.
  EXPECT_EQ(packed, (std::vector<std::uint8_t>{0x83, 49, 1, 0x81, 97, 0x98, 0x0D, 0x10, 0x80}));
  EXPECT_EQ(xm::patternBreakParam(32), 0x32);

  const std::vector<std::uint8_t> bytes = xm::writeXm(smallModule());
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 17), "Extended Module: ");
  // The marker follows the 17-byte signature and the 20-byte module name.
  EXPECT_EQ(bytes[37], 0x1A);
  // Version 1.04 as a little-endian word, low byte first.
  EXPECT_EQ(bytes[58], 0x04);
  EXPECT_EQ(bytes[59], 0x01);
  // The header size counts from its own field at offset 60: 20 bytes of fields plus 256 orders
  // make 276, so patterns start at 60 + 276 = 336.
  EXPECT_EQ(bytes[60], 276 & 0xFF);
  EXPECT_EQ(bytes[61], 276 >> 8);
  EXPECT_EQ(bytes[336], 9);  // first pattern header right after the 256-entry order table
}

TEST(XmWriter, RejectsWhatPlayersWouldMisread) {
  // Each case edits a fresh module, so no fault can hide behind another. The plain function
  // pointer accepts only lambdas without captures.
  const auto broken = [](void (*edit)(xm::Module&)) {
    xm::Module m = smallModule();
    edit(m);
    return m;
  };
  // Many cases sit just past a limit: restart position 3 with three orders, note 98 after key-off
  // 97, instrument 3 of two, an envelope point at the same x as the one before. The loop case
  // starts at 100 and runs 300 frames in a 300-frame sample, and PCM value 200 does not fit a
  // signed byte.
  const std::vector<xm::Module> cases = {
      broken([](xm::Module& m) { m.orders.clear(); }),
      broken([](xm::Module& m) { m.orders.push_back(7); }),
      broken([](xm::Module& m) { m.bpm = 31; }),
      broken([](xm::Module& m) { m.speed = 32; }),
      broken([](xm::Module& m) { m.channels = 3; }),
      broken([](xm::Module& m) { m.restartPosition = 3; }),
      broken([](xm::Module& m) { m.patterns[0] = xm::Pattern(0, 4); }),
      broken([](xm::Module& m) { m.patterns[1].at(0, 0, 4) = {0, 0, 0, 0x0F, 0x00}; }),
      broken([](xm::Module& m) { m.patterns[1].at(0, 0, 4) = {98, 0, 0, 0, 0}; }),
      broken([](xm::Module& m) { m.patterns[1].at(0, 0, 4) = {49, 3, 0, 0, 0}; }),
      broken([](xm::Module& m) { m.instruments[0].volumeEnvelope.points[2].x = 4; }),
      broken([](xm::Module& m) { m.instruments[0].volumeEnvelope.points[0].x = 1; }),
      broken([](xm::Module& m) { m.instruments[0].volumeEnvelope.points.resize(1); }),
      broken([](xm::Module& m) { m.instruments[0].noteSample[10] = 1; }),
      broken([](xm::Module& m) { m.instruments[0].samples[0].loopLength = 300; }),
      broken([](xm::Module& m) { m.instruments[1].samples[0].pcm[0] = 200; }),
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // The printed index counts from zero in the order of the list above.
    EXPECT_THROW(xm::writeXm(cases[i]), std::invalid_argument) << "case " << i;
  }
}

}  // namespace
