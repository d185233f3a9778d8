// TAppObj: forgetting the signed-in account at log-off. Every field that came from the account's
// row or belongs to the account is reset, and the shared datasets that hold its rows are closed,
// so nothing of this account shows in the next one (the next sign-in loads its own row).

#include "client/core/AccountForgetting.h"
#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"

#include <initializer_list>

namespace {

// Datasets that hold rows of one account; the screens reopen them on every showing.
void CloseAccountDatasets(TDoruMod& dm) {
    for (platform::db::Dataset* ds :
         {&dm.wNames, &dm.wFavorites, &dm.wInvoices, &dm.wInvoice, &dm.wJournal,
          &dm.wUnpaidInvoices, &dm.wChildren, &dm.wAnimals, &dm.wMembers, &dm.wTeams, &dm.wRosters,
          &dm.wMyEvents, &dm.wMyEvent}) {
        ds->Close();
    }
}

}  // namespace

void TAppObj::ResetAccount() {
    // The database forgets the binding first: nothing the next account does reaches these rows.
    EndSession();
    // Identity and account; -1 marks "signed off" for the account key.
    Email.clear();
    UPassword.clear();
    ErrorMsg.clear();
    Priv.clear();
    dbState.clear();
    CustID = -1;
    RName.clear();
    Address.clear();
    Address2.clear();
    City.clear();
    State.clear();
    Zip.clear();
    Country.clear();
    Phone.clear();
    Producer = false;

    // Bank details
    Bank_Name.clear();
    Bank_Route.clear();
    Account_Name.clear();
    Account_Number.clear();
    Savings = false;

    // Search profile (EType included, although the current event shares it)
    Use_Category = false;
    ECategory.clear();
    EType.clear();
    Use_Location = false;
    ECity.clear();
    EState.clear();
    Use_Association = false;
    EAssociation.clear();

    // The account's own stream, invoice and team
    MyBlock = 0;
    MyProducerID = -1;
    MyAssociation.clear();
    MyEvent = 0;
    Invoice = 0;
    IDate = {};
    IMemo.clear();
    ICharges = {};
    IPayment = {};
    IPaid = false;
    IBalance = {};
    Paid = false;
    TeamID = 0;
    TName.clear();
    NickName.clear();
    TApp.clear();

    // The next GetProducer and GetBlock query again.
    ProducerIDLoaded = -1;
    BlockLoaded = -1;

    if (DoruMod != nullptr) CloseAccountDatasets(*DoruMod);
    ForgetAccountInScreens();
}
