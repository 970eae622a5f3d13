/*
 * Reads single catalogue figures by key for the circuit diagram. Each keyed read goes through
 * value(), which prepares a statement the first time its text is asked for and keeps the query in
 * a hash under that text, so later reads only bind, run and take the first column of the first
 * row. A missing row yields a null QVariant, which callers turn into nullopt or an empty string.
 */
#include "catalogue/circuitsource.h"

#include "catalogue/statement.h"

namespace kvartson {

CircuitSource::CircuitSource(const QSqlDatabase &db)
    : m_db(db)
{
}

QVariant CircuitSource::value(const QString &statement, const QVariant &key) const
{
    auto prepared = m_statements.find(statement);
    if (prepared == m_statements.end())
        prepared = m_statements.insert(statement, preparedStatement(m_db, statement));
    QSqlQuery &query = prepared.value();
    if (key.isValid())
        query.addBindValue(key);
    runStatement(m_db, query);
    const QVariant result = query.next() ? query.value(0) : QVariant();
    // Releasing the result lets the same kept query be bound and run again on the next call.
    query.finish();
    return result;
}

std::optional<double> CircuitSource::motorPower(int motorId) const
{
    const QVariant v = value(QStringLiteral("SELECT pow FROM motor WHERE id = ?"), motorId);
    return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
}

std::optional<double> CircuitSource::pumpDisplacement(int pumpId) const
{
    const QVariant v = value(QStringLiteral("SELECT vol FROM pump WHERE id = ?"), pumpId);
    return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
}

std::optional<int> CircuitSource::tankVolume(int tankId) const
{
    const QVariant v = value(QStringLiteral("SELECT vol FROM tankall WHERE id = ?"), tankId);
    return v.isNull() ? std::nullopt : std::optional<int>(v.toInt());
}

QString CircuitSource::coilVoltage(int coilId) const
{
    const QVariant volt = value(QStringLiteral("SELECT volt FROM coil WHERE id = ?"), coilId);
    if (volt.isNull())
        return {};
    // Of several texts for one voltage the lowest id wins; with none, or an empty one, 24 volts
    // shows as "24 В".
    const QVariant text = value(QStringLiteral("SELECT tex FROM v_volt WHERE volt = ? ORDER BY id"), volt.toInt());
    return text.isNull() || text.toString().isEmpty() ? QStringLiteral("%1 В").arg(volt.toInt()) : text.toString();
}

QString CircuitSource::valveScheme(int valveId) const
{
    return value(QStringLiteral("SELECT spoold FROM valveall WHERE id = ?"), valveId).toString().trimmed();
}

QStringList CircuitSource::leverVoltages() const
{
    // Prepared afresh on each call rather than kept in the hash.
    QSqlQuery query = preparedStatement(m_db, QStringLiteral("SELECT tex FROM v_volt WHERE volt = 0"));
    runStatement(m_db, query);
    QStringList texts;
    while (query.next())
        texts << query.value(0).toString();
    return texts;
}

} // namespace kvartson
