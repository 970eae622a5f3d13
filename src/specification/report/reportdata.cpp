#include "specification/report/reportdata.h"

namespace kvartson::report {

QStringList fieldNames()
{
    return {QStringLiteral("n"), QStringLiteral("description"), QStringLiteral("code"),
            QStringLiteral("kol"), QStringLiteral("cena"), QStringLiteral("summa"),
            QStringLiteral("cenap")};
}

bool isField(const QString &name)
{
    return fieldNames().contains(name);
}

bool isNumericField(const QString &name)
{
    return isField(name) && name != QLatin1String("description") && name != QLatin1String("code");
}

QVariant fieldValue(const ReportRow &row, const QString &name)
{
    if (name == QLatin1String("n"))
        return row.n;
    if (name == QLatin1String("description"))
        return row.description;
    if (name == QLatin1String("code"))
        return row.code;
    if (name == QLatin1String("kol"))
        return row.kol;
    if (name == QLatin1String("cena"))
        return row.cena;
    if (name == QLatin1String("summa"))
        return row.summa;
    if (name == QLatin1String("cenap"))
        return row.cenap;
    return {};
}

} // namespace kvartson::report
