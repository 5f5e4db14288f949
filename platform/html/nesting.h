#pragma once
// How deep the elements of markup nest, read from its tags alone: a parser's work on a page
// grows with the square of that depth, so markup is parsed only as far as it stays shallow.
#include <QByteArray>

namespace html {

// Elements opened one inside another beyond this are left out with the rest of the markup;
// browsers stop nesting at about the same depth.
inline constexpr int kMaxNesting = 512;

// Where the start tag that first opens an element deeper than maxDepth begins (a byte
// offset into utf8), or -1 when the markup never nests that deep. Elements that close by
// themselves (paragraphs, list items, table cells and rows, options, empty elements) are
// not counted, nor the text of scripts, styles and comments.
qsizetype TooDeepFrom(const QByteArray &utf8, int maxDepth = kMaxNesting);

} // namespace html
