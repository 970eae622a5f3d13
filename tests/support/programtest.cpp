/*
 * Gives each case of a ProgramTest class its own program: initTestCase sets the application up
 * once, init builds a ProgramFixture on the case's engine or on an existing user's catalogue and
 * then calls started(), and cleanup calls finishing() before dropping the fixture.
 */
#include "support/programtest.h"

#include "support/testserver.h"

#include <QTest>

namespace kvartson::test {

ProgramTest::ProgramTest(QString extraSql, Start start)
    : m_extraSql(std::move(extraSql)), m_start(start)
{
}

ProgramTest::ProgramTest(Start start, const ExistingUserCatalogue &catalogue)
    : m_extraSql(catalogue.extraSql), m_start(start), m_existingUserCatalogue(true)
{
}

void ProgramTest::initTestCase()
{
    prepareApplication();
}

void ProgramTest::init()
{
    // A class with the engine column (addEngineRows) runs on both engines.
    if (onServer())
        KVARTSON_REQUIRE_SERVER();
    if (m_existingUserCatalogue)
        fixture = std::make_unique<ProgramFixture>(ExistingUserCatalogue{m_extraSql});
    else
        fixture = std::make_unique<ProgramFixture>(m_extraSql, currentEngine());
    if (m_start == Start::Active)
        QVERIFY(fixture->activate());
    started();
}

void ProgramTest::cleanup()
{
    // Null when init stopped early, such as a skipped server row.
    if (fixture)
        finishing();
    fixture.reset();
}

} // namespace kvartson::test
