/*
 * Applies the shared rules for reading and setting keys. setKey uses keyOf to skip a key the list
 * already shows, so applying the same configuration twice runs no list rules the second time.
 */
#include "configurator/configurationkeys.h"

#include "catalogue/lookuplist.h"
#include "common/configuration.h"

#include <QAbstractButton>

namespace kvartson::ConfigurationKeys {

int keyOf(const LookupList *list)
{
    if (!list->showsCurrentRow())
        return 0;
    bool ok = false;
    // A key text that does not parse as an integer also gives 0.
    const int key = list->key().toInt(&ok);
    return ok ? key : 0;
}

int chosenKey(const LookupList *list, const QString &caption, Configuration &configuration)
{
    if (list->isChosen() && !list->showsCurrentRow())
        configuration.unmatched.append({caption, list->text(), {}});
    return keyOf(list);
}

void setKey(LookupList *list, int key, const QString &what, QStringList &skipped)
{
    if (key == 0) {
        list->clearChoice();
        return;
    }
    if (keyOf(list) == key)
        return;
    list->setKey(key);
    if (!list->isChosen())
        skipped << QStringLiteral("%1: %2").arg(what).arg(key);
}

void setChecked(QAbstractButton *box, bool checked)
{
    box->setChecked(checked);
}

} // namespace kvartson::ConfigurationKeys
