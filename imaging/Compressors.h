#pragma once
// The byte codecs behind ZPK pictures and the bitmaps kept in XML: a byte delta, a frequency-class code (each
// byte becomes a 2-bit class plus 0, 1, 4 or 8 bits of its place in a frequency-ordered table) and a
// run-length code. Encoders are exact: the same bytes always give the same encoded bytes, which stored files
// depend on. Decoders read outside data: every count, offset and index is checked, and bad data raises
// EFormatError("Image file is corrupted") without reading or writing outside a buffer.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

inline constexpr const char* kCorruptedImageText = "Image file is corrupted";

// Result codes of the plain buffer routines.
inline constexpr int kCodecOk = 0;
inline constexpr int kCodecNoSource = -2;
inline constexpr int kCodecNoTarget = -3;
inline constexpr int kCodecBadArgument = -4;

// Dst[i] := Src[i] - Src[i - 1] (mod 256), Src[-1] = 0; decoding adds the running value back. Src and Dst
// may be the same buffer.
int DeltaEncode(const uint8_t* src, size_t n, uint8_t* dst);
int DeltaDecode(const uint8_t* src, size_t n, uint8_t* dst);

// The largest output FrequencyEncode can give for n source bytes: a 13-byte head, a 256-entry table, the
// 2-bit area and, when every byte falls in the 8-bit class, one byte each plus two padding bytes.
size_t FrequencyEncodedBound(size_t n);
// The largest output RleEncode can give: a run costs no more than it covers, and each literal chunk costs one
// control byte. Three equal bytes between others ("AAABBBCCC") give a run of two and a literal of one, four
// bytes for three, so the bound is about 4n/3, not n plus a byte per 127.
size_t RleEncodedBound(size_t n);
// A working buffer that holds the output of any one codec for n source bytes.
size_t MaxEncodedSize(size_t n);

// Encodes src into dst, which must hold FrequencyEncodedBound(src.size()) bytes (std::length_error
// otherwise); returns the bytes written.
size_t FrequencyEncode(std::span<const uint8_t> src, std::span<uint8_t> dst);
// Decodes into dst, which is sized to the count stored in the data; that count may not exceed maxCount.
void FrequencyDecode(std::span<const uint8_t> src, std::vector<uint8_t>& dst, size_t maxCount);

// DeltaEncode in place on src, then FrequencyEncode; src is left altered.
size_t DeltaFrequencyEncode(std::span<uint8_t> src, std::span<uint8_t> dst);
// FrequencyDecode, then DeltaDecode in place on dst.
void DeltaFrequencyDecode(std::span<const uint8_t> src, std::vector<uint8_t>& dst, size_t maxCount);

// Control bytes as signed values: 0..127 literal bytes follow; -1..-127 the next byte repeats 1 - c times.
// dst must hold RleEncodedBound(src.size()) bytes; returns the bytes written.
size_t RleEncode(std::span<const uint8_t> src, std::span<uint8_t> dst);
// Decodes into dst, which may grow to maxCount bytes; a control byte of -128 is corruption.
void RleDecode(std::span<const uint8_t> src, std::vector<uint8_t>& dst, size_t maxCount);

// Interleaved to planar and back. With P = n div channels, plane c takes bytes c x P .. c x P + P - 1;
// the last n - P x channels bytes are copied unchanged. Channels 1 to 8; src and dst may be the same.
int SplitPlanes(const uint8_t* src, uint8_t* dst, size_t n, int channels);
int MergePlanes(const uint8_t* src, uint8_t* dst, size_t n, int channels);

// The whole pipeline of a picture frame: delta and frequency code, run-length code, frequency code again.
// The delta step works in place, so the source is taken by value: move it in when it is no longer needed.
std::vector<uint8_t> CompressBytes(std::vector<uint8_t> src);
// The reverse; the result must be exactly expectedSize bytes, else the data is corrupted.
std::vector<uint8_t> DecompressBytes(std::span<const uint8_t> compressed, size_t expectedSize);
// The same into out, whose size is the expected size; every byte of out is written unless it raises.
void DecompressBytesInto(std::span<const uint8_t> compressed, std::span<uint8_t> out);
// The most bytes that compressedSize bytes can decode to (each stage grows data by a bounded factor); a
// stated size above it is corruption, found before anything that large is allocated.
uint64_t MaxDecompressedSize(uint64_t compressedSize);
