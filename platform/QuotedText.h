// Text from outside (a pasted cell, an imported line) made safe to quote in a message.
#pragma once

#include <QString>
#include <QStringView>

namespace text {

// Quotes longer than this many characters are cut and end in "…".
inline constexpr qsizetype kQuotedLength = 24;

// The text as a message may show it: every control or format character (line breaks, tabs,
// right-to-left overrides, zero-width marks) and every unpaired surrogate becomes a visible
// escape such as "\u202E" ("\U000E0001" past U+FFFF), so a quote can neither turn the
// message around nor hide what it holds. A result longer than `length` characters is cut
// before the character that passes it, never inside an escape or a surrogate pair, and ends
// in "…". The quotation marks are the caller's.
QString quotable(QStringView text, qsizetype length = kQuotedLength);

} // namespace text
