#pragma once

#include <QStringList>
#include <QWidget>

#include <memory>

namespace Ui {
class CouplingGroup;
}

namespace kvartson {

class Catalogue;
class LookupList;
struct Configuration;

// Group 6, the motor–pump coupling. Its list offers the couplings filed under
// the motor type's `tok`; the drive group's motor rule pre-fills it and a new
// motor type empties it.
class CouplingGroup : public QWidget
{
    Q_OBJECT

public:
    CouplingGroup(Catalogue *catalogue, QWidget *parent);
    ~CouplingGroup() override;

    // The coupling's part of the configuration, and applying it.
    void writeTo(Configuration &configuration) const;
    void applyFrom(const Configuration &configuration, QStringList &skipped);

public slots:
    // Shows the first coupling of the motor type, or nothing when there is none.
    void prefill();
    void clearChoice();

private:
    std::unique_ptr<Ui::CouplingGroup> m_ui;
    Catalogue *m_catalogue;
    LookupList *m_couplingList;
};

} // namespace kvartson
