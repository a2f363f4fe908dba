// GUI tests on a temporary data folder: writes the User Registration File
// from a record the test fills and reads it back as the dialogs do.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "DialogSupport.h"
#include "GuiDriver.h"
#include "NuvolexDoc.h"
#include "PasswordHash.h"
#include "SystemData.h"
#include "TestEnvironment.h"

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

    // The registration block as now stored.
    std::unique_ptr<CSystemData> Stored() const { return dialogsupport::LoadSystemRecord(); }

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
