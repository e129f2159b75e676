#pragma once

// The recorder link's wire format, shared by the exchange and the stand-in recorder. Requests and
// replies are raw byte strings on the TCP stream, without length prefix or terminator: each side
// knows every length from the command prefix and the block number.

#include "core/record/SettingImage.h"

#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <cstdint>

constexpr std::uint16_t kLinkPort = 5610;
constexpr int kLinkHeaderSize = 12; // 8-byte command prefix + 4-character argument or status word
constexpr int kLinkPrefixSize = 8;
constexpr int kLinkBlockPayload = 500;
constexpr int kLinkMaxMessage = 512;
constexpr int kLinkConnectTimeoutMs = 300;
constexpr int kLinkPasswordSize = 6;
constexpr int kLinkPasswordRequestSize = kLinkPrefixSize + kLinkPasswordSize;

// Command prefixes.
inline constexpr char kLinkPasswordEnquiry[] = "58QK:PE:";
inline constexpr char kLinkPasswordPrefix[] = "58QK:PW:";
inline constexpr char kLinkReadPrefix[] = "58QK:RP:";
inline constexpr char kLinkWriteAllPrefix[] = "58QK:WP:";
inline constexpr char kLinkWriteRuntimePrefix[] = "58QK:WK:";
inline constexpr char kLinkRemotePrefix[] = "58QK:RM:";
inline constexpr char kLinkRemoteStart[] = "58QK:RM:STAR";
inline constexpr char kLinkRemoteStop[] = "58QK:RM:STOP";

// Status words, bytes 8 to 11 of every reply.
inline constexpr char kLinkStatusNone[] = "NONE"; // no password is set
inline constexpr char kLinkStatusOk[] = "OK  ";   // password accepted
inline constexpr char kLinkStatusRun[] = "RUN ";  // write refused while recording
inline constexpr char kLinkStatusInis[] = "INIS"; // refused in initial setting

// Number of blocks that carry `length` bytes, and the payload of one of them (the last is short).
constexpr int linkBlockCount(std::size_t length) {
    return static_cast<int>((length + kLinkBlockPayload - 1) / kLinkBlockPayload);
}
constexpr int linkBlockPayload(std::size_t length, int block) {
    const std::size_t offset = static_cast<std::size_t>(block) * kLinkBlockPayload;
    return offset >= length
               ? 0
               : static_cast<int>(std::min<std::size_t>(kLinkBlockPayload, length - offset));
}

static_assert(linkBlockCount(kSettingImageSize) == 82 &&
              linkBlockPayload(kSettingImageSize, 81) == 260);
static_assert(linkBlockCount(kRuntimePartSize) == 61 &&
              linkBlockPayload(kRuntimePartSize, 60) == 432);

// A block request header: the prefix and the block number as four digits (block 7 is "0007").
inline QByteArray linkBlockHeader(const char* prefix, int block) {
    return QByteArray(prefix) + QByteArray::number(block).rightJustified(4, '0');
}

// The 4-character status word of a reply of at least 12 bytes.
inline QByteArray linkStatusWord(const QByteArray& reply) {
    return reply.mid(kLinkPrefixSize, 4);
}

// Whether a status word is text, as every word a recorder sends is: four printable ASCII
// characters. Anything else is not a recorder's answer at all.
inline bool linkStatusWordIsText(const QByteArray& word) {
    return word.size() == 4 &&
           std::all_of(word.begin(), word.end(), [](char c) { return c >= ' ' && c <= '~'; });
}
