// The decoded content as the user copies or saves it, apart from the result box: each symbol's
// text in its character set (its bytes in hexadecimal where that set is not known), and the bytes.
#pragma once

#include <QByteArray>
#include <QString>
#include <span>

#include "kelvaro/read_result.h"

namespace kelvaro {

// One symbol's paragraph: the fields of the document it holds (a licence, ID card or boarding
// pass), else its content as text, or two upper-case hexadecimal digits a byte when the content
// is not text in a known character set.
QString SymbolText(const ReadResult& result);

// The paragraphs of all symbols in order, an empty line between two.
QString ContentText(std::span<const ReadResult> results);

// The payloads exactly as encoded, one after the other.
QByteArray ContentBytes(std::span<const ReadResult> results);

}  // namespace kelvaro
