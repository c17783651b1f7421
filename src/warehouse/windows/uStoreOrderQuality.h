#pragma once

class KvSession;
class TdmStoreOrder;
class TfrmDocWindow;

// The incoming control of a store order's items, run from the order's window (window): each
// saves pending edits first and shows the protocols and items as the server has them after.
// "Вх контроль": the common parameters, a pattern for each ware without one, then the
// protocols of the order's cable and amplifiers.
void FormOrderQualityControl(TfrmDocWindow &window, KvSession &session, TdmStoreOrder &data);
// "Печать вх. контр.": previews the protocol of each item that has one.
void PrintOrderQualityControl(TfrmDocWindow &window, KvSession &session, TdmStoreOrder &data);
// "Входной контроль": the current item's protocol.
void OpenItemQualityControl(TfrmDocWindow &window, KvSession &session, TdmStoreOrder &data);
// "Удалить": the current item's protocol, after asking.
void DeleteItemQualityControl(TfrmDocWindow &window, KvSession &session, TdmStoreOrder &data);
