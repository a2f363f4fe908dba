// GUI tests on a temporary data folder: writes the User Registration File
// from a record the test fills and reads it back as the dialogs do.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/gui/Dialog.h"
#include "app/DialogSupport.h"
#include "tests/gui/driver/GuiDriver.h"
#include "data/NuvolexDoc.h"
#include "data/PasswordHash.h"
#include "data/SystemData.h"
#include "tests/support/TestEnvironment.h"

class UserFilesTest : public pf::test::GuiTest {
protected:
    // Writes micropump.sys from a default record changed by `edit`.
    void StoreUsers(const std::function<void(CUserRegistration&)>& edit)
    {
        auto record = std::make_unique<CSystemData>();
        record->ResetToDefaults();
        record->m_registration.m_strFileVersion = "File Version 0.35A";
        edit(record->m_registration);
        CNUVOLEXDoc doc;
        doc.SaveRegistrationFile(*record);
    }

    // Marks the stored installation as set up, as after a finished first
    // run: the setup status a date stamp, operator 1 registered.
    static void FinishSetup()
    {
        SystemRecord record = dialogsupport::LoadSystemRecord();
        record->m_registration.m_strSetupStatus = "2026/12/1 9:0'0";
        record->m_registration.m_strOperatorName[0] = "First Operator";
        record->m_registration.m_strOperatorId[0] = "op1";
        record->m_registration.m_strOperatorPassword[0] = HashOf("op1-password");
        CNUVOLEXDoc().SaveRegistrationFile(*record);
    }

    // The two windows every start of a set-up installation shows: the USB
    // cable caution and the start hint, both closed with OK.
    static void ExpectCautionAndStartHint()
    {
        const auto ok = [](pf::test::Ui& ui) { static_cast<CDialog*>(ui.Window())->EndDialog(IDOK); };
        pf::test::ExpectDialog(192, ok);
        pf::test::ExpectDialog(193, ok);
    }

    // The registration block as now stored.
    SystemRecord Stored() const { return dialogsupport::LoadSystemRecord(); }

    // The stored form of a password; hashed once per test program, since
    // hashing is deliberately slow.
    static CString HashOf(const std::string& plain)
    {
        static std::map<std::string, std::string> cache;
        auto it = cache.find(plain);
        if (it == cache.end()) it = cache.emplace(plain, password::Hash(plain)).first;
        return CString(it->second);
    }

    testsupport::TempDataFolder folder;
};
