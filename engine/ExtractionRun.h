#pragma once

#include <QString>

namespace hostrake {

class ItemList;
class RegistrableDomain;
struct CommandContext;

// True when an item of list has exactly this text. Works at any size.
bool ItemExists(const ItemList& list, const QString& text);

// The progress bar's value for item i of count items: i / count × 100 in
// double precision, rounded to the nearest whole number, halves to even.
// Fails with "Division by zero" when count is 0.
int ProgressValue(int i, int count);

// "Start Extracting": reduces every URL of the URL list, in order, and
// appends each result that the result list does not hold yet. With
// registrable, each URL gives its registrable domain instead; URLs without
// one give no result and are counted in one message before "Done.".
void PushButton2_Click(const CommandContext& context, RegistrableDomain* registrable = nullptr);

// The message that counts the URLs a registrable run found no domain in.
QString NoDomainMessage(int count);

} // namespace hostrake
