// Writes the seed corpora of the fuzz targets from our own code: factory files of each locale,
// files converted from the two older versions, and a few crafted ones (damaged codes, short and
// mismatched files, recorder transcripts with refusals and broken connections, requests to the
// stand-in recorder).
//
//   queld_fuzz_seeds <corpus folder>    one sub-folder per target, files named by what they are
//
// The output is committed as fuzz/corpus; the bytes depend only on this program.

#include "FuzzSupport.h"

#include "core/files/SettingFile.h"
#include "core/link/LinkProtocol.h"
#include "core/platform/LocalCodePage.h"
#include "core/record/FactoryDefaults.h"
#include "core/report/CsvReport.h"
#include "core/text/SettingsText.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Set once by main() before a seed is written; the paths in writeSeed() are relative to it.
QDir g_root;
int g_failures = 0;

// Replaces a seed that already exists. A failure is reported and counted but does not stop the
// run, so the remaining seeds are still written and main() turns the count into the exit code.
void writeSeed(const char* target, const QString& name, const QByteArray& bytes) {
    const QString folder = QString::fromLatin1(target);
    if (!g_root.mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", target);
        ++g_failures;
        return;
    }
    QFile file(g_root.filePath(folder + u'/' + name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        ++g_failures;
    }
}

// Copies the whole record, so the result stays valid after the image is gone. Callers rely on this
// when they pass a temporary from factory().
QByteArray bytesOf(const SettingImage& image) {
    const auto view = imageBytes(image);
    return QByteArray(reinterpret_cast<const char*>(view.data()), qsizetype(view.size()));
}

std::unique_ptr<SettingImage> factory(const Locale& locale) {
    auto image = std::make_unique<SettingImage>();
    factoryReset(*image, DeviceText(locale));
    return image;
}

// Copies the value in the machine's byte order, at any alignment. The caller keeps all four bytes
// inside the array, as nothing is checked here.
void putInt32(QByteArray& bytes, qsizetype at, std::int32_t value) {
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

// The terminating zero is not copied; the text ends because legacyFile() fills the array with
// zeros first.
void putText(QByteArray& bytes, qsizetype at, const char* text) {
    std::memcpy(bytes.data() + at, text, std::strlen(text));
}

// A legacy file: its identifier, then a few fields at the old offsets; the rest stays zero.
QByteArray legacyFile(int version) {
    const bool v1 = version == 1;
    // The size follows the version, and every byte not set below stays zero.
    QByteArray bytes(qsizetype(v1 ? kSettingFileV1Size : kSettingFileV2Size), '\0');
    // Sixteen two-byte units, 32 bytes in all, ending in a zero unit. The eleventh is the version
    // digit, '1' or '2'.
    const char16_t id[16] = {
        u'5', u'8', u'Q', u'K', u'2', u'1', u'0', u'0', u'P', u'V', char16_t(u'0' + version),
        u' ', u' ', u' ', u' ', 0};
    std::memcpy(bytes.data(), id, sizeof id);
    // Display groups: input pens 1, 2 and function pens 13, 24 (legacy numbering).
    putInt32(bytes, 0x0048, 1);
    putInt32(bytes, 0x004C, 2);
    putInt32(bytes, 0x0050, 13);
    putInt32(bytes, 0x0054, 24);
    putText(bytes, 0x02D8, "0.0");
    putText(bytes, 0x0398, "100.0");
    // The later fields moved between the versions: this one is at 0x30F8 in version 1 and at
    // 0x46A0 in version 2. The calculation codes start 0x99C bytes after the enable flags in both.
    const qsizetype system = v1 ? 0x30F8 : 0x76E0 - 0x3040;
    putInt32(bytes, system, 12); // sysInputChannels
    const qsizetype enable = v1 ? 0x3188 : 0x4750;
    const qsizetype calc = v1 ? 0x3B24 : 0x50EC;
    for (int q = 0; q < 24; ++q) {
        putInt32(bytes, enable + 4 * q, 1);
    }
    for (int f = 0; f < 12; ++f) {
        putInt32(bytes, calc + 4 * f, f); // every calculation once, including the shifted codes
    }
    return bytes;
}

void settingFileSeeds() {
    const char* target = "fuzz_setting_file";
    for (const unsigned n : {0u, 1u}) {
        writeSeed(target, u"factory-%1.QDP70"_s.arg(QLatin1StringView(fuzz::kLocaleNames[n])),
                  bytesOf(*factory(fuzz::localeAt(n))));
    }
    for (const int version : {1, 2}) {
        const QByteArray legacy = legacyFile(version);
        writeSeed(target, u"legacy-v%1.QDP70"_s.arg(version), legacy);
        // The version 1 and 2 files go through the program's own reader, and the converted record
        // becomes a seed only if that succeeds. A failure counts, because the legacy seed would
        // then no longer reach the conversion.
        SettingImage converted;
        const DeviceText codec(fuzz::localeAt(1));
        if (readSettingFile(QByteArrayView(legacy), converted, codec).ok()) {
            writeSeed(target, u"converted-v%1.QDP70"_s.arg(version), bytesOf(converted));
        } else {
            std::fprintf(stderr, "the legacy seed of version %d does not load\n", version);
            ++g_failures;
        }
        // One byte short of its size.
        writeSeed(target, u"short-v%1.QDP70"_s.arg(version), legacy.left(legacy.size() - 1));
    }
    const QByteArray english = bytesOf(*factory(fuzz::localeAt(0)));
    QByteArray badEnd = english;
    // Byte 30 is the first byte of the identifier's sixteenth unit, so the file keeps its full
    // length and differs in this one place.
    badEnd[30] = 'X'; // the identifier's zero unit
    writeSeed(target, u"id-without-zero-unit.QDP70"_s, badEnd);
    // Exactly the 32 bytes of the identifier with no record behind them; the next seed lacks even
    // the last of these bytes.
    writeSeed(target, u"id-only.QDP70"_s, english.left(32));
    writeSeed(target, u"too-short-for-an-id.QDP70"_s, english.left(31));
    // A complete record with 64 bytes too many behind it.
    writeSeed(target, u"long.QDP70"_s, english + QByteArray(64, '\x7F'));
}

// Every code of the record out of its range, counts and pen numbers included.
std::unique_ptr<SettingImage> damaged() {
    // Starts from a factory record, so fields not touched below keep their normal values.
    auto image = factory(fuzz::localeAt(0));
    SettingImage& im = *image;
    im.sysInputChannels = 99;
    im.sysOperationMode = 0xFF;
    im.storeMode = 3;
    im.trigSignalKind = 0;
    im.trigPenIndex = -7;
    im.storeSamplingMs = 7;
    im.dispPenCount = -1;
    im.dispChartSpeed = 0x7FFFFFFF;
    // The lowest 32-bit number, written as a difference because 2147483648 does not fit an int.
    im.timedRepeat = -2147483647 - 1;
    for (auto& group : im.dispGroupPen) {
        for (std::int32_t& slot : group) {
            slot = 61;
        }
    }
    for (int p = 0; p < kPenCount; ++p) {
        im.penEnable[p] = 1;
        im.penDecimalPlace[p] = 0xFF;
        im.penLineThickness[p] = 0xFF;
        im.penScaleMode[p] = 5;
        im.penAlarm[p].alarmOutput = 1;
        im.penAlarm[p].transitionOutput[0] = 1;
        im.penAlarm[p].discAlarmOutput[0] = 1;
    }
    for (int i = 0; i < 24; ++i) {
        im.inAnalogType[i] = 1000;
    }
    for (int f = 0; f < 24; ++f) {
        // Runs from -10 to 59 in steps of 3, so the codes start below zero, pass through small
        // values (f = 4 gives 2) and end far above them.
        im.fnCalcType[f] = f * 3 - 10;
        // The first input rises from 48 to 71 while the second falls from 0 to -23, which gives
        // each function a different pair.
        im.fnInput1Pen[f] = 48 + f;
        im.fnInput2Pen[f] = -f;
        im.fnResetTime[f] = 8;
        im.fnResetAnalog[f] = 1;
    }
    for (CommentGroup& group : im.commentGroup) {
        for (int j = 0; j < kCommentsPerGroup; ++j) {
            group.autoWrite[j] = 1;
            // Cycles through -1, 0 and 1, so neighbouring comments differ in kind.
            group.signalKind[j] = j % 3 - 1;
            group.analogCondition[j] = 77;
            group.discreteCondition[j] = -77;
            // Starts at -300 and rises by 100 for each comment, passing 0 at j = 3.
            group.penIndex[j] = 100 * j - 300;
        }
    }
    return image;
}

// The input is a locale byte, a 16-bit section mask with its low byte first, then the record.
// Section 6 alone is 1 << 6, stored as 0x40 0x00. Mask bits above 15 would be lost.
QByteArray csvInput(unsigned locale, unsigned sections, const SettingImage& image) {
    QByteArray bytes;
    bytes.append(char(locale));
    bytes.append(char(sections & 0xFF));
    bytes.append(char(sections >> 8));
    return bytes + bytesOf(image);
}

void csvSeeds() {
    const char* target = "fuzz_csv_report";
    // One bit for each section: shifting 1 by the count and subtracting 1 sets all the bits below
    // it.
    constexpr unsigned kAll = (1u << kCsvSectionCount) - 1;
    for (const unsigned n : {0u, 1u, 2u}) {
        writeSeed(target, u"factory-%1-all.bin"_s.arg(QLatin1StringView(fuzz::kLocaleNames[n])),
                  csvInput(n, kAll, *factory(fuzz::localeAt(n))));
    }
    SettingImage converted;
    // A conversion that fails only leaves out this seed. settingFileSeeds() reads the same bytes
    // with the same locale and counts that failure. The temporary file lives until the whole
    // condition has been evaluated, so the view into it holds during the read.
    if (readSettingFile(QByteArrayView(legacyFile(1)), converted, DeviceText(fuzz::localeAt(1)))
            .ok()) {
        writeSeed(target, u"converted-v1-japanese-all.bin"_s, csvInput(1, kAll, converted));
    }
    writeSeed(target, u"damaged-english-all.bin"_s, csvInput(0, kAll, *damaged()));
    // Selects section 6 alone, so the input reaches it without the output of the others.
    writeSeed(target, u"damaged-japanese-pens.bin"_s, csvInput(1, 1u << 6, *damaged()));
    // An empty mask: a valid record with no section chosen.
    writeSeed(target, u"factory-english-none.bin"_s, csvInput(0, 0, *factory(fuzz::localeAt(0))));
    // Found by fuzzing: the tag of the pen before the lowest slot number overflowed.
    auto lowest = factory(fuzz::localeAt(0));
    lowest->dispGroupPen[0][0] = std::numeric_limits<std::int32_t>::min();
    writeSeed(target, u"regress-display-slot-int-min.bin"_s,
              csvInput(0, 1u << CsvDisplayPenGroups, *lowest));
}

// The input is a locale byte, a capacity byte and then the text's bytes. The capacity has to stay
// below 256 to survive the cast.
QByteArray codecInput(unsigned locale, unsigned capacity, const QByteArray& data) {
    QByteArray bytes;
    bytes.append(char(locale));
    bytes.append(char(capacity));
    return bytes + data;
}

void deviceTextSeeds() {
    const char* target = "fuzz_device_text";
    // UI texts as each locale's code page has them, degree signs included.
    const QString texts[] = {u"Temp 25.0°C"_s, u"温度ﾃﾞｰﾀ℃ ｱﾗｰﾑ"_s, u"온도 ℃ °F"_s, u"温度 ℃ ℉"_s,
                             u"溫度 ℃ ℉"_s};
    // texts is indexed by the same number as the locales, so it needs an entry for each language
    // id, in the same order.
    for (unsigned n = 0; n < fuzz::kLanguageIds.size(); ++n) {
        const LocalCodePage codePage(fuzz::localeAt(n));
        const std::string local = codePage.fromUi(texts[n]);
        writeSeed(target, u"local-%1.bin"_s.arg(QLatin1StringView(fuzz::kLocaleNames[n])),
                  codecInput(n, 8, QByteArray::fromStdString(local)));
    }
    // Device units of factory tags and a comment, as they sit in the record.
    const auto japanese = factory(fuzz::localeAt(1));
    // Takes the whole tag field, including whatever follows the text, and not just the text.
    writeSeed(target, u"units-tag-japanese.bin"_s,
              codecInput(1, 8,
                         QByteArray(reinterpret_cast<const char*>(japanese->penTag[0]),
                                    sizeof japanese->penTag[0])));
    // Takes 31 units, or 62 bytes, against a capacity of 30. The temporary record lives until the
    // end of the statement, and the byte array has its own copy by then.
    writeSeed(target, u"units-comment-english.bin"_s,
              codecInput(0, 30,
                         QByteArray(reinterpret_cast<const char*>(
                                        factory(fuzz::localeAt(0))->commentGroup[0].comment[0]),
                                    sizeof(char16_t) * 31)));
    // A lead byte at the very end, and the degree unit before C and at a field's end.
    writeSeed(target, u"lead-byte-at-end.bin"_s, codecInput(1, 4, QByteArray("AB\x81", 3)));
    // Three little-endian units against a capacity of two. The literal is split because a hex
    // escape takes in every hex digit that follows, and C is one. The length is given because the
    // bytes contain a zero.
    writeSeed(target, u"degree-units-korean.bin"_s,
              codecInput(2, 2,
                         QByteArray("\x9F\xFF"
                                    "C\x00"
                                    "\x9F\xFF",
                                    6)));
}

// --- Recorder transcripts -----------------------------------------------------------------------

QByteArray linkHeader(unsigned operation, unsigned flags, const QByteArray& password) {
    // Three bytes come before the password: the operation, the flags and the password's length.
    // The seeds below use operation 0 to read, 1 to write everything, 2 to write the runtime part,
    // and 3 and 4 for remote start and stop. The replies follow in the order in which the exchange
    // asks for them.
    QByteArray bytes;
    bytes.append(char(operation));
    bytes.append(char(flags));
    bytes.append(char(password.size()));
    return bytes + password;
}

// A well-formed reply with one of the status words (0 NONE, 1 OK, 2 RUN, 3 INIS, 4 PASS) and the
// payload bytes that follow it in the input.
QByteArray wellFormed(unsigned status, const QByteArray& payload = {}) {
    QByteArray bytes;
    // The first byte holds the reply's kind in its two low bits; inPieces() adds to the bits
    // above. No payload length is stored.
    bytes.append('\x01');
    bytes.append(char(status));
    return bytes + payload;
}

// A reply of the first two kinds cut at `cuts`, its pieces `pauseMs` apart.
QByteArray inPieces(QByteArray reply, const std::vector<std::uint16_t>& cuts, int pauseMs) {
    // The cut count goes into bits 2 and 3 and the pause into the bits from 4 up. Kind 1 with two
    // cuts and a 3 ms pause gives 1 + 8 + 48 = 0x39. More than three cuts would spill into the
    // pause.
    reply[0] = char(reply[0] | char(cuts.size() << 2) | char(pauseMs << 4));
    // The offsets follow the reply's own bytes, low byte first: a cut at 200 is stored as 0xC8
    // 0x00.
    for (const std::uint16_t cut : cuts) {
        reply.append(char(cut & 0xFF));
        reply.append(char(cut >> 8));
    }
    return reply;
}

// Replies to the first `blocks` read requests. A number below the full count gives a transcript
// that breaks off part way through the record.
QByteArray readReplies(const SettingImage& image, int blocks) {
    QByteArray bytes;
    const QByteArray all = bytesOf(image);
    for (int n = 0; n < blocks; ++n) {
        // Every block starts at a multiple of the full payload size, but its length comes from
        // linkBlockPayload(), as the last one can be shorter.
        bytes +=
            wellFormed(1, all.mid(n * kLinkBlockPayload, linkBlockPayload(kSettingImageSize, n)));
    }
    return bytes;
}

QByteArray acknowledgements(int blocks) {
    QByteArray bytes;
    for (int n = 0; n < blocks; ++n) {
        bytes += wellFormed(1);
    }
    return bytes;
}

void linkSeeds() {
    const char* target = "fuzz_link_exchange";
    const auto image = factory(fuzz::localeAt(0));
    const int all = linkBlockCount(kSettingImageSize);
    const int runtime = linkBlockCount(kRuntimePartSize);
    // The answer to the enquiry when no password is set; the transcripts that need no password
    // begin with it.
    const QByteArray none = wellFormed(0);
    writeSeed(target, u"read.bin"_s, linkHeader(0, 1, {}) + none + readReplies(*image, all));
    // With a password there are two replies before the blocks: PASS to the enquiry, then OK to the
    // password.
    writeSeed(target, u"read-with-password.bin"_s,
              linkHeader(0, 1, "abc") + wellFormed(4) + wellFormed(1) + readReplies(*image, all));
    // The final byte is a reply of kind 2 and closes the connection after 40 blocks. The next seed
    // ends with kind 3, silence, after 30.
    writeSeed(target, u"read-closed-mid-way.bin"_s,
              linkHeader(0, 1, {}) + none + readReplies(*image, 40) + '\x02');
    writeSeed(target, u"read-silent-mid-way.bin"_s,
              linkHeader(0, 0, {}) + none + readReplies(*image, 30) + '\x03');
    // Status 5 is none of the words that wellFormed() lists; the four characters after it are the
    // word itself.
    writeSeed(target, u"password-refused.bin"_s,
              linkHeader(0, 1, "xy") + wellFormed(4) + '\x01' + '\x05' + "NG  ");
    writeSeed(target, u"password-cancelled.bin"_s, linkHeader(0, 1 | 4, {}) + wellFormed(4));
    // The extra flag 2 sets this apart from the declined write below, which has the same start but
    // no replies after the enquiry's.
    writeSeed(target, u"write-all.bin"_s, linkHeader(1, 1 | 2, {}) + none + acknowledgements(all));
    writeSeed(target, u"write-all-declined.bin"_s, linkHeader(1, 1, {}) + none);
    // The first block is already answered with RUN, so no acknowledgement comes before the
    // refusal.
    writeSeed(target, u"write-all-running.bin"_s, linkHeader(1, 1 | 2, {}) + none + wellFormed(2));
    writeSeed(target, u"write-runtime.bin"_s,
              linkHeader(2, 1, {}) + none + acknowledgements(runtime));
    // Five blocks are acknowledged before the sixth is refused, so the refusal arrives with the
    // write under way.
    writeSeed(target, u"write-runtime-initial-setting.bin"_s,
              linkHeader(2, 0, {}) + none + acknowledgements(5) + wellFormed(3));
    writeSeed(target, u"remote-start.bin"_s, linkHeader(3, 1, {}) + none + wellFormed(1));
    writeSeed(target, u"remote-stop-initial-setting.bin"_s,
              linkHeader(4, 0, {}) + none + wellFormed(3));
    // A raw reply: 5 bytes where a block needs 512.
    writeSeed(target, u"read-short-raw-reply.bin"_s,
              linkHeader(0, 1, {}) + none + readReplies(*image, 2) + '\x00' + '\x05' + '\x00' +
                  "58QK:");
    // Found by fuzzing: a 675-byte reply to the enquiry, then a closed connection. The rest of
    // the reply past the largest message is read as the password's reply.
    QByteArray overrun = "58QK:PE:PASS";
    // Fills the 12 characters up to 675 bytes. The length in front of them is stored low byte
    // first, as 0xA3 0x02.
    overrun.append(675 - overrun.size(), '\x90');
    writeSeed(target, u"regress-enquiry-reply-overrun-then-close.bin"_s,
              linkHeader(0, 1, {}) + '\x80' + char(675 & 0xFF) + char(675 >> 8) + overrun);

    // Replies in pieces: every block reply cut inside its header and its payload, acknowledgements
    // cut at their status word, and a reply to the enquiry whose second half is a whole reply to
    // the password that may arrive after the exchange has read the first.
    QByteArray pieces = linkHeader(0, 1, {}) + inPieces(none, {4}, 3);
    const QByteArray recorded = bytesOf(*image);
    for (int n = 0; n < all; ++n) {
        const QByteArray payload =
            recorded.mid(n * kLinkBlockPayload, linkBlockPayload(kSettingImageSize, n));
        // Only blocks whose number is a multiple of 41 pause between their pieces. Two pauses of 3
        // ms in every block would add 6 ms for each.
        pieces += inPieces(wellFormed(1, payload), {6, 200}, n % 41 == 0 ? 3 : 0);
    }
    writeSeed(target, u"read-replies-in-pieces.bin"_s, pieces);
    QByteArray acks = linkHeader(1, 1 | 2, {}) + none;
    for (int n = 0; n < all; ++n) {
        acks += inPieces(wellFormed(1), {8}, 1);
    }
    writeSeed(target, u"write-all-acknowledgements-in-pieces.bin"_s, acks);
    // Two replies of 12 characters each. The single cut at 12 falls exactly between them, so each
    // piece is a whole reply.
    const QByteArray twoReplies = "58QK:PE:PASS58QK:PW:OK  ";
    // The raw reply starts from a QByteArray of explicit length: a plain literal would end at its
    // zero byte, and adding bare chars would sum numbers instead of joining bytes. Its length, 24,
    // is stored as two bytes.
    writeSeed(target, u"password-reply-behind-the-enquiry-reply.bin"_s,
              linkHeader(3, 1, "pw") +
                  inPieces(QByteArray("\x00", 1) + char(twoReplies.size()) + '\x00' + twoReplies,
                           {12}, 3) +
                  wellFormed(1) + wellFormed(1));
}

// --- Requests to the stand-in recorder -----------------------------------------------------------

// The state (0 normal, 1 recording, 2 initial setting) and the password (0 none, 1 "pw").
QByteArray simHeader(unsigned state, unsigned password) {
    // The second byte also holds the number of clients less one in bits 2 and 3. They stay zero
    // here, so everything after the header is the stream of a single client.
    QByteArray bytes;
    bytes.append(char(state));
    bytes.append(char(password));
    return bytes;
}

// Builds a request for each block of `length` bytes. Without a payload these are bare headers, as
// a read needs. A length shorter than the payload sends only its beginning, which is how the
// runtime seeds reuse the full image.
QByteArray blockRequests(const char* prefix, const QByteArray* payload, std::size_t length) {
    QByteArray bytes;
    for (int n = 0; n < linkBlockCount(length); ++n) {
        bytes += linkBlockHeader(prefix, n);
        if (payload != nullptr) {
            bytes += payload->mid(n * kLinkBlockPayload, linkBlockPayload(length, n));
        }
    }
    return bytes;
}

void recorderSimSeeds() {
    const char* target = "fuzz_recorder_sim";
    const QByteArray image = bytesOf(*factory(fuzz::localeAt(0)));
    const QByteArray enquiry = kLinkPasswordEnquiry;
    writeSeed(target, u"read.bin"_s,
              simHeader(0, 0) + enquiry +
                  blockRequests(kLinkReadPrefix, nullptr, kSettingImageSize));
    // The password is padded with zeros to six bytes; the explicit length keeps them in the array.
    writeSeed(target, u"password-then-read.bin"_s,
              simHeader(0, 1) + enquiry + kLinkPasswordPrefix + QByteArray("pw\0\0\0\0", 6) +
                  linkBlockHeader(kLinkReadPrefix, 0));
    // The recorder has a password here, but the client asks for a block without sending it or the
    // enquiry.
    writeSeed(target, u"read-without-password.bin"_s,
              simHeader(0, 1) + linkBlockHeader(kLinkReadPrefix, 0));
    writeSeed(target, u"write-all.bin"_s,
              simHeader(0, 0) + enquiry +
                  blockRequests(kLinkWriteAllPrefix, &image, kSettingImageSize));
    writeSeed(target, u"write-runtime-recording.bin"_s,
              simHeader(1, 0) + enquiry +
                  blockRequests(kLinkWriteRuntimePrefix, &image, kRuntimePartSize));
    writeSeed(target, u"remote-initial-setting.bin"_s,
              simHeader(2, 0) + kLinkRemoteStart + kLinkRemoteStop);
    writeSeed(target, u"unknown-request.bin"_s, simHeader(0, 0) + enquiry + "58QK:XX:0000");
    // The header is followed by 500 payload bytes, so the block number is what makes this request
    // a bad one.
    writeSeed(target, u"block-out-of-range.bin"_s,
              simHeader(0, 0) + linkBlockHeader(kLinkWriteAllPrefix, 82) + image.left(500));
    // The number has the right length but contains a letter.
    writeSeed(target, u"block-number-not-digits.bin"_s, simHeader(0, 0) + "58QK:RP:00A1");

    // Clients that connect at once: all but the last stream carry their length in front.
    const auto together = [](unsigned state, unsigned password,
                             const std::vector<QByteArray>& streams) {
        // Three streams give (3 - 1) << 2 = 8, and four streams with password 1 give 1 + 12 = 13.
        // Two bits hold the count, so there can be at most four streams.
        QByteArray bytes = simHeader(state, password | unsigned((streams.size() - 1) << 2));
        for (std::size_t i = 0; i < streams.size(); ++i) {
            // The last stream has no length because it takes the rest of the input. The others
            // must stay below 65536 bytes to fit the two length bytes.
            if (i + 1 < streams.size()) {
                bytes.append(char(streams[i].size() & 0xFF));
                bytes.append(char(streams[i].size() >> 8));
            }
            bytes += streams[i];
        }
        return bytes;
    };
    writeSeed(target, u"clients-together-read-write-remote.bin"_s,
              together(0, 0,
                       {enquiry + blockRequests(kLinkReadPrefix, nullptr, kSettingImageSize),
                        enquiry + blockRequests(kLinkWriteRuntimePrefix, &image, kRuntimePartSize),
                        enquiry + kLinkRemoteStart}));
    // One client gives the password and reads, one reads without it, one only enquires, and the
    // last stops after the password request's prefix, leaving that request incomplete.
    writeSeed(target, u"clients-together-with-and-without-password.bin"_s,
              together(0, 1,
                       {enquiry + kLinkPasswordPrefix + QByteArray("pw\0\0\0\0", 6) +
                            linkBlockHeader(kLinkReadPrefix, 0),
                        linkBlockHeader(kLinkReadPrefix, 0), enquiry, enquiry + "58QK:PW:"}));
}

} // namespace

void settingsTextSeeds() {
    const char* target = "fuzz_settings_text";
    const auto text = [](const SettingImage& image) {
        // Exports through the program's own writer, so these seeds follow its format whenever they
        // are generated again.
        return QByteArray::fromStdString(exportSettingsText(image, "seed"));
    };
    writeSeed(target, u"factory-english.yaml"_s, text(*factory(fuzz::localeAt(0))));
    writeSeed(target, u"factory-japanese.yaml"_s, text(*factory(fuzz::localeAt(1))));
    writeSeed(target, u"damaged.yaml"_s, text(*damaged()));
    // Written by hand, with only a few of the settings present. The tag is escaped twice, for C++
    // and for YAML: four backslashes here are two in the file and one in the value. A tilde is
    // YAML's null, so three of the four setpoints are empty.
    writeSeed(target, u"partial.yaml"_s,
              "queld-settings: 1\nsystem:\n  ip_address: 10.1.2.3\npens:\n  - pen: 3\n"
              "    tag: \"\\\\u0001\\\\\\\\ﾟC\"\n    alarm:\n      setpoints: [\"1.5\", ~, ~, ~]\n"
              "raw:\n  - {offset: 0x76e6, bytes: \"0102\"}\n");
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: queld_fuzz_seeds <corpus folder>\n");
        return 2;
    }
    // Has to come before the seed functions, which write below this folder.
    g_root = QDir(QString::fromLocal8Bit(argv[1]));
    settingFileSeeds();
    csvSeeds();
    deviceTextSeeds();
    linkSeeds();
    recorderSimSeeds();
    settingsTextSeeds();
    // Exits with 1 if any seed failed, even though the others were written; 2 is kept for wrong
    // usage.
    return g_failures == 0 ? 0 : 1;
}
