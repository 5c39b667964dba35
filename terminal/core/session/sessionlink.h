#pragma once

#include <QByteArray>

class TClientTrading;
class TCompanyItem;
class TCompParams;
class TCustBills;
class TCustomerItem;
class TProducts;
class TSYSParams;

// The operations of the trading session that the data module's login, loading and account
// refresh call, with the session's own signatures. The data module reaches its TClientTrading
// only through this, so that the choice of server and the loading run against a stand-in in
// tests.
class TSessionLink
{
public:
    virtual ~TSessionLink() = default;

    virtual void SetActive(bool Active) = 0;
    virtual bool Connected() const = 0;
    virtual bool LoginCustomer(TCustomerItem &Customer, int &ErrCode) = 0;
    virtual QByteArray GetErrorText(int Code, const QByteArray &Default) = 0;
    virtual bool RequestRefresh(const QByteArray &CustId) = 0;

    virtual bool QuerySysParams(TSYSParams &SysParams, QByteArray &ErrMsg) = 0;
    virtual bool QueryCompany(const QByteArray &CompId, TCompanyItem &Company, QByteArray &ErrMsg) = 0;
    virtual bool QueryCustomer(const QByteArray &CustId, TCustomerItem &Customer, QByteArray &ErrMsg) = 0;
    virtual bool QueryProducts(TProducts &Products, QByteArray &ErrMsg) = 0;
    virtual bool QueryCompParams(const QByteArray &CompId, TCompParams &CompParams, QByteArray &ErrMsg) = 0;
    virtual bool QueryBillsByState(const QByteArray &CustId, int BillState, QByteArray &ErrMsg, TCustBills &Bills) = 0;
};

// The real session behind the link.
class TClientTradingLink final : public TSessionLink
{
public:
    explicit TClientTradingLink(TClientTrading &Trading) : m_trading(Trading) {}

    void SetActive(bool Active) override;
    bool Connected() const override;
    bool LoginCustomer(TCustomerItem &Customer, int &ErrCode) override;
    QByteArray GetErrorText(int Code, const QByteArray &Default) override;
    bool RequestRefresh(const QByteArray &CustId) override;
    bool QuerySysParams(TSYSParams &SysParams, QByteArray &ErrMsg) override;
    bool QueryCompany(const QByteArray &CompId, TCompanyItem &Company, QByteArray &ErrMsg) override;
    bool QueryCustomer(const QByteArray &CustId, TCustomerItem &Customer, QByteArray &ErrMsg) override;
    bool QueryProducts(TProducts &Products, QByteArray &ErrMsg) override;
    bool QueryCompParams(const QByteArray &CompId, TCompParams &CompParams, QByteArray &ErrMsg) override;
    bool QueryBillsByState(const QByteArray &CustId, int BillState, QByteArray &ErrMsg, TCustBills &Bills) override;

private:
    TClientTrading &m_trading;
};
