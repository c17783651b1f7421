#pragma once

#include "InQualityCtrlRules.h"
#include "frmuKvModal.h"

class KvSession;
class QComboBox;
class QDateEdit;
class QLineEdit;
class TKV_ClientDataSet;

// "Общие параметры входного контроля": the date, the air temperature and who measured, shared
// by the protocols formed for a whole store order. The values live in a one-row memory record
// (memdInQualityCtrlCommon); the persons are listed by name.
class TfrmInQualityCtrl_Common : public TfrmKvModal
{
    Q_OBJECT
public:
    TfrmInQualityCtrl_Common(KvSession &session, QWidget *parent = nullptr);
    ~TfrmInQualityCtrl_Common() override;

    // Shows the dialog over common (the date given, 20 degrees and the first person by name,
    // or nobody); on OK common takes what the user chose. True on OK.
    bool Execute(QualityCommon &common);

    QDateEdit *dateEdit() const { return m_date; }
    QLineEdit *temperatureEdit() const { return m_temperature; }
    QComboBox *personBox() const { return m_person; }

private:
    TKV_ClientDataSet *m_memory;
    TKV_ClientDataSet *m_persons;
    QDateEdit *m_date;
    QLineEdit *m_temperature;
    QComboBox *m_person;
};
