#include "support/programtest.h"

#include <QTest>

namespace kvartson::test {

ProgramTest::ProgramTest(QString extraSql, Start start)
    : m_extraSql(std::move(extraSql)), m_start(start)
{
}

void ProgramTest::initTestCase()
{
    prepareApplication();
}

void ProgramTest::init()
{
    fixture = std::make_unique<ProgramFixture>(m_extraSql);
    if (m_start == Start::Active)
        QVERIFY(fixture->activate());
    started();
}

void ProgramTest::cleanup()
{
    if (fixture)
        finishing();
    fixture.reset();
}

} // namespace kvartson::test
