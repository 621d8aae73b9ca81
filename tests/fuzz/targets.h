// What each fuzzer does with one input. The libFuzzer entry points call these,
// and the regression test runs every kept input through them again in the
// ordinary and the sanitizer builds. Each aborts on a broken invariant.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace morventa::fuzz {

// The bytes as a few script lines (Windows-1252), run by a fresh runtime
// within a line and text budget, away from files, programs and the network.
// Returns what the run wrote on the console.
std::string ExecuteLineInput(std::string_view bytes);
// The bytes as the contents of a script file.
void ScriptLoaderInput(std::string_view bytes);
// The first byte picks the mode and how the rest is cut into reads; the rest
// is what a terminal sends.
void KeyDecoderInput(std::string_view bytes);

// The readers of files a user or a script hands over. Each writes the bytes
// to a file of its own scratch directory where the reader takes a path.
//
// The bytes as a BMP file, loaded from disk and decoded from memory alike.
// Returns whether they made a picture.
bool BmpPictureInput(std::string_view bytes);
// The bytes as a JPEG file shown by IMAGEM, decoded from disk and from
// memory alike. Returns whether they made a picture.
bool JpegPictureInput(std::string_view bytes);
// The bytes as a WAV file a script plays: from disk as it is, from disk
// again shortened and sped up (CORTAFALA, RAPIDINHO), and as an in-memory
// image. Returns the sample bytes the plain playing sent to the output.
size_t WaveFileInput(std::string_view bytes);
// The bytes as Orbela.ini, read through every key this program reads.
// Returns what was read, one "SECTION KEY=value" a line.
std::string ConfigInput(std::string_view bytes);

// The bytes as what a peer sends on a connection before it closes, read a
// line at a time. Returns the lines, each followed by "\n".
std::string SocketLinesInput(std::string_view bytes);
// TRAZDAREDE's download of http://127.0.0.1:8080/trazido.bin: the first
// byte's bit 0 puts a part of the file there before (bits 1 to 4 its
// length less one) and bit 6 turns the clicks on; the rest is what the
// servers answer, one answer a request (the first, a redirect's, the text
// request's) parted by kNextAnswer, each followed by the end of its
// connection. Returns what the download said, and "feito" or "falhou".
inline constexpr std::string_view kNextAnswer = "\n#next#\n";
std::string HttpDownloadInput(std::string_view bytes);
// The bytes as the voice's letter-to-sound rules (first byte even) or its
// exceptions (odd), loaded from a file beside the other of the shipped pair,
// then a few sentences transcribed. Returns the transcriptions.
std::string VoiceRulesInput(std::string_view bytes);
// The bytes as the MBROLA voice's annotated word lines (one a line: pattern,
// "|", word), turned into phoneme lines with the shipped Marel rules and
// exceptions. Returns the phoneme lines, each followed by "\n".
std::string MarelWordsInput(std::string_view bytes);
// The bytes as a text the Marel voice normalises with the shipped
// abbreviations (first byte even; no digit may be left), or as its
// abbreviation file (odd), loaded and used on a few sentences. Returns the
// normalised texts.
std::string MarelTextInput(std::string_view bytes);
// The Marel voice's prosody: the bytes as its prosody file (first byte even)
// or as a text and a PhonemeList spoken with the shipped portug.pro (odd);
// either way also as a diphone list, and the first byte's other bits choose
// the rate and pitch. Returns the MBROLA lines.
std::string MarelProsodyInput(std::string_view bytes);

}  // namespace morventa::fuzz
