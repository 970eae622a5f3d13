#pragma once

#include <QString>
#include <QStringList>

class QAbstractButton;

namespace kvartson {

class LookupList;
struct Configuration;

// How a group's lists and boxes become the configuration value and take it
// back. Producing and applying go through these few functions, so that every
// group reads a list's key and sets it again by the same rules.
namespace ConfigurationKeys {

// The catalogue key of the row the list shows; 0 when it shows nothing or a
// typed text that matches no row of its dataset.
int keyOf(const LookupList *list);

// As keyOf, for a list whose choice gives a specification line: a list that
// shows a text other than its dataset's current row (typed text that matches
// no row, or a choice the dataset no longer stands on) gives 0 and is noted
// in the configuration's unmatched lists under its caption, so that the user
// learns why it gave no line.
int chosenKey(const LookupList *list, const QString &caption, Configuration &configuration);

// Sets the list to the row with this key as a user's choice would, running
// its rules only when the key really changes; 0 empties it. A key that
// matches no row leaves the list empty, and `what` (the list's name for the
// user, with the key) is added to skipped.
void setKey(LookupList *list, int key, const QString &what, QStringList &skipped);

// Checks or unchecks the box, running its rule only when the state changes.
void setChecked(QAbstractButton *box, bool checked);

} // namespace ConfigurationKeys

} // namespace kvartson
