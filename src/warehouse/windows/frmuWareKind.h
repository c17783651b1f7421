#pragma once

#include "uGuideChildWindow.h"

class KvSession;
class TSubWareKindPanel;

// The ware kinds guide ("Справочник видов товаров"), a child window of the main window: code
// and name of each kind, sorted by name at first, and below it, behind a splitter, the
// sub-kinds of the current kind (TSubWareKindPanel). A new kind takes its key from
// WareKind_ID_SEQ and its code from NextNumber over the table. A kind used by a ware or
// having sub-kinds is not deleted. Opening with parameter 1 allows editing both lists.
class TfrmWareKind : public TGuideChildWindow
{
    Q_OBJECT
public:
    explicit TfrmWareKind(KvSession &session, QWidget *parent = nullptr);
    ~TfrmWareKind() override;

    TSubWareKindPanel *subKinds() const { return m_subKinds; }

protected:
    bool ConfirmClose() override;
    void OpenData(bool editable) override;
    void CloseData() override;

private:
    TSubWareKindPanel *m_subKinds;
};
