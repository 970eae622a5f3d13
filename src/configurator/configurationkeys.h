#pragma once

#include <QString>
#include <QStringList>

class QAbstractButton;

namespace kvartson {

class LookupList;

// How a group's lists and boxes become the configuration value and take it
// back. Producing and applying go through these few functions, so that every
// group reads a list's key and sets it again by the same rules.
namespace ConfigurationKeys {

// The catalogue key of the row the list shows; 0 when it shows nothing or a
// typed text that matches no row of its dataset.
int keyOf(const LookupList *list);

// Sets the list to the row with this key as a user's choice would, running
// its rules only when the key really changes; 0 empties it. A key that
// matches no row leaves the list empty, and `what` (the list's name for the
// user, with the key) is added to skipped.
void setKey(LookupList *list, int key, const QString &what, QStringList &skipped);

// Checks or unchecks the box, running its rule only when the state changes.
void setChecked(QAbstractButton *box, bool checked);

} // namespace ConfigurationKeys

} // namespace kvartson
