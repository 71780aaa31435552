// How the item list orders its rows by a column: dates by the moment they name, texts as the
// user's locale orders them (by the root collation without a language), letter case aside.
#pragma once

#include <QString>
#include <optional>

// The moment a listing's date text ("Mon 01/06/2025 09:30 AM") names, as the wall-clock time it
// shows in milliseconds; none for an empty text or one of another form.
std::optional<qint64> ListDateMoment(const QString& text);

// Whether left comes before right in the user's locale, letter case aside; in the root collation
// under the C locale.
bool TextBefore(const QString& left, const QString& right);
