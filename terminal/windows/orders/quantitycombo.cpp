/*
 * Fills a list with quantity texts that carry their units as item data, then selects and reads by
 * those units.
 */
#include "terminal/windows/orders/quantitycombo.h"

#include <QSignalBlocker>

TQuantityCombo::TQuantityCombo(QWidget *parent) : QComboBox(parent)
{
    setEditable(false);
}

void TQuantityCombo::SetEntries(const QList<TQuantityEntry> &Entries)
{
    const QSignalBlocker block(this);
    clear();
    for (const TQuantityEntry &e : Entries)
        addItem(e.Text, e.Units);
    // Adding to an empty combo makes the first entry current; this takes that choice back.
    setCurrentIndex(-1);
}

void TQuantityCombo::SelectUnits(int Units)
{
    const QSignalBlocker block(this);
    const int i = findData(Units);
    setCurrentIndex(i >= 0 ? i : (count() > 0 ? 0 : -1));
}

int TQuantityCombo::Units() const
{
    return currentIndex() >= 0 ? currentData().toInt() : 0;
}
