#pragma once

#include <QString>
#include <QStringView>

namespace hostrake {

// The domain reduction as the window's "Start Extracting" runs it, one step
// per statement (ExtractionRun.cpp: SiteRoot is statement 114,
// TakeFirstLabel 116, IsNumericLabel 118, RemoveAll 120 and 124,
// ToLowerInPlace 122), over the step definitions of ReductionSteps.h.
// UrlReducer (UrlReducer.h) chains the same steps for the batch.

// Cuts a URL down to its scheme and host: everything before the first "/"
// that is not part of a "//". The caller's variable is overwritten with the
// result, which is also returned. Never fails.
QString SiteRoot(QString& url);

// The text after the first start delimiter up to the next end delimiter
// (never past the second start delimiter). Empty when text holds no start
// delimiter. Fails with "Subscript out of range" (9) when any piece after a
// start delimiter is empty: text ending with it, or two of them side by side.
// The program itself only ever asks for TextBetween(text, "//", "."), which
// FirstLabelView gives without building the pieces; this general form stays
// as the plain reference the tests hold FirstLabelView to.
QString TextBetween(const QString& text, const QString& startDelimiter,
                    const QString& endDelimiter);

// TextBetween(text, "//", "."), the first label of a site root, as a view
// into siteRoot. Same results and failures.
QStringView FirstLabelView(QStringView siteRoot);

// Statement 116's step: takes the first label of siteRoot into label, and
// label followed by "." into labelDot, touching neither when it is the same
// as before (returns whether it changed). On failure both keep the previous
// URL's label.
bool TakeFirstLabel(QStringView siteRoot, QString& label, QString& labelDot);

// The user's decimal separator when it is one character, else ".".
char16_t DecimalSeparator();

// Whether a host's first label reads as a number: blanks around it, an
// optional sign, decimal digits with an optional decimal point, and an
// optional exponent (E or e, optional sign, digits). At least one digit.
bool IsNumericLabel(QStringView label);

// Removes every occurrence of needle, scanning left to right without overlap.
// Leaves text untouched (and unshared) when there is none.
void RemoveAll(QString& text, QStringView needle);

// Lower-cases with Unicode's default case mapping, independent of the locale,
// so a Turkish locale cannot turn "I" into a dotless i.
void ToLowerInPlace(QString& text);

} // namespace hostrake
