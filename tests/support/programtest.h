#pragma once

#include "support/programfixture.h"

#include <QObject>
#include <QString>

#include <memory>

namespace kvartson::test {

// The frame of a test class whose cases each drive a program of their own: the
// application is set up once, every case starts the program afresh in a new
// working directory (with the class's extra catalogue rows) and the program
// goes when the case ends. Cases reach it through `fixture`.
class ProgramTest : public QObject
{
    Q_OBJECT

public:
    // Whether each case starts with the main window as the active one, so
    // that focus and clicks behave as on a desktop.
    enum class Start { Active, AsShown };

protected:
    explicit ProgramTest(QString extraSql = {}, Start start = Start::Active);
    // Each case on an existing user's catalogue instead of one the program
    // made (see ExistingUserCatalogue).
    ProgramTest(Start start, const ExistingUserCatalogue &catalogue);

    // Runs for each case once its program is up, before the case.
    virtual void started() {}
    // Runs after each case, before its program goes.
    virtual void finishing() {}

    std::unique_ptr<ProgramFixture> fixture;

private slots:
    void initTestCase();
    void init();
    void cleanup();

private:
    QString m_extraSql;
    Start m_start;
    bool m_existingUserCatalogue = false;
};

} // namespace kvartson::test
