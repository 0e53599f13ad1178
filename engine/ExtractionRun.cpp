#include "ExtractionRun.h"

#include "CommandContext.h"
#include "Dialogs.h"
#include "Domain.h"
#include "EventPump.h"
#include "ItemList.h"
#include "ProgressSink.h"
#include "RegistrableDomain.h"
#include "RuntimeFailure.h"
#include "Statements.h"
#include "WindowPointer.h"

#include <cmath>
#include <limits>

namespace hostrake {

bool ItemExists(const ItemList& list, const QString& text)
{
    return list.contains(text);
}

int ProgressValue(int i, int count)
{
    if (count == 0)
        throw RuntimeFailure::divisionByZero();
    // nearbyint rounds halves to even in the default rounding mode.
    return int(std::nearbyint(double(i) / double(count) * 100.0));
}

QString NoDomainMessage(int count)
{
    return QStringLiteral("No domain in %1 URL(s): no host, or an IP address.").arg(count);
}

void PushButton2_Click(const CommandContext& c, RegistrableDomain* registrable)
{
    Statements s(c.dialogs, QStringLiteral("PushButton2_Click"));
    ItemList& urls = c.urlList;
    ItemList& results = c.resultList;

    // The run's own values. The first label survives from one URL to the next
    // and is overwritten only when it can be taken; the item text keeps the
    // previous item's site root when an item cannot be read.
    QString itemText;
    QString working;
    QString firstLabel;
    QString labelDot = QStringLiteral("."); // first label followed by "."
    int i = 0;
    int endPosition = 0;
    int noDomain = 0; // URLs without a registrable domain
    QString why;

    if (s.jumpIf(102, [&] { return urls.count() < 1; })) {
        s.run(138, [&] { c.dialogs.inform(QStringLiteral("URL list empty.")); });
        return;
    }
    s.run(104, [&] { c.pointer.setShape(PointerShape::Busy); });
    const bool noItems = s.jumpIf(106, [&] {
        endPosition = urls.count();
        i = 1;
        return i > endPosition;
    });
    if (!noItems) {
        bool again = true;
        while (again) {
            s.run(108, [&] { c.pump.yield(); });
            s.run(110, [&] { c.progress.setValue(ProgressValue(i, urls.count())); });
            s.run(112, [&] { itemText = urls.text(i); });
            bool found = true;
            if (registrable) {
                s.run(114, [&] {
                    found = registrable->reduce(itemText, working, why);
                    noDomain += found ? 0 : 1;
                });
            } else {
                s.run(114, [&] { working = SiteRoot(itemText); });
                s.run(116, [&] { TakeFirstLabel(working, firstLabel, labelDot); });
                if (!s.jumpIf(118, [&] { return IsNumericLabel(firstLabel); })) {
                    s.run(120, [&] { RemoveAll(working, labelDot); });
                    s.run(122, [&] { ToLowerInPlace(working); });
                }
                s.run(124, [&] { RemoveAll(working, u"http://"); });
            }
            if (found && !s.jumpIf(126, [&] { return ItemExists(results, working); }))
                s.run(128, [&] { results.append(working); });
            again = false; // a failed loop end leaves the loop
            s.run(130, [&] {
                if (i == std::numeric_limits<int>::max())
                    throw RuntimeFailure::overflow();
                ++i;
                again = i <= endPosition;
            });
        }
    }
    s.run(132, [&] { c.pointer.setShape(PointerShape::Default); });
    s.run(134, [&] { c.progress.setValue(0); });
    if (noDomain > 0)
        s.run(136, [&] { c.dialogs.inform(NoDomainMessage(noDomain)); });
    s.run(136, [&] { c.dialogs.inform(QStringLiteral("Done.")); });
}

} // namespace hostrake
