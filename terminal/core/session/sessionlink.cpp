/*
 * Passes the data module's session calls on to the TClientTrading it was built with. Arguments and
 * results go through unchanged, with no checks, retries or state added, so codes and texts are
 * exactly those the session gave. The session is held by reference and must outlive the link.
 */
#include "terminal/core/session/sessionlink.h"

#include "terminal/core/session/clienttrading.h"

void TClientTradingLink::SetActive(bool Active)
{
    m_trading.SetActive(Active);
}

bool TClientTradingLink::Connected() const
{
    return m_trading.Connected();
}

bool TClientTradingLink::LoginCustomer(TCustomerItem &Customer, int &ErrCode)
{
    return m_trading.LoginCustomer(Customer, ErrCode);
}

QByteArray TClientTradingLink::GetErrorText(int Code, const QByteArray &Default)
{
    return m_trading.GetErrorText(Code, Default);
}

bool TClientTradingLink::RequestRefresh(const QByteArray &CustId)
{
    return m_trading.RequestRefresh(CustId);
}

bool TClientTradingLink::QuerySysParams(TSYSParams &SysParams, QByteArray &ErrMsg)
{
    return m_trading.QuerySysParams(SysParams, ErrMsg);
}

bool TClientTradingLink::QueryCompany(const QByteArray &CompId, TCompanyItem &Company, QByteArray &ErrMsg)
{
    return m_trading.QueryCompany(CompId, Company, ErrMsg);
}

bool TClientTradingLink::QueryCustomer(const QByteArray &CustId, TCustomerItem &Customer, QByteArray &ErrMsg)
{
    return m_trading.QueryCustomer(CustId, Customer, ErrMsg);
}

bool TClientTradingLink::QueryProducts(TProducts &Products, QByteArray &ErrMsg)
{
    return m_trading.QueryProducts(Products, ErrMsg);
}

bool TClientTradingLink::QueryCompParams(const QByteArray &CompId, TCompParams &CompParams, QByteArray &ErrMsg)
{
    return m_trading.QueryCompParams(CompId, CompParams, ErrMsg);
}

// The result list comes after ErrMsg here, whereas the other queries take the object to fill
// before it; keep that order when adding a call.
bool TClientTradingLink::QueryBillsByState(const QByteArray &CustId, int BillState, QByteArray &ErrMsg,
                                           TCustBills &Bills)
{
    return m_trading.QueryBillsByState(CustId, BillState, ErrMsg, Bills);
}
