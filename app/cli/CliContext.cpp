/*
 * Takes the context from folder choice to a loaded store. Folder picks the data folder,
 * OpenDatabase opens RODA.db there and checks for table RODA, and LoadStore loads the store over
 * that connection. Each step turns its errors into TCliFailure carrying the underlying message.
 */
#include "app/cli/CliContext.h"

#include <iostream>

namespace morvanel::cli {

void TCliContext::AddDirOption(CLI::App& command)
{
    command.add_option("--dir", FDirOption,
                       "Use RODA.db, DAVARurezav.ini and DAVARurezav.log in DIR instead of the program's folder or "
                       "the user's data folder");
}

TDataFolder TCliContext::Folder() const
{
    // --dir is taken as given, with no check of the folder.
    if (!FDirOption.empty()) {
        return {std::filesystem::path(FDirOption), TDataLayout::Given};
    }
    try {
        return ChooseDataFolder(FExeDir);
    } catch (const TDataFolderError& e) {
        throw TCliFailure{e.what()};
    }
}

std::shared_ptr<TDBConnection> TCliContext::OpenDatabase() const
{
    const TDataFolder folder = Folder();
    const auto path = folder.Folder / "RODA.db";
    // Only the user's data folder has a missing RODA.db made from the bundled history. Elsewhere
    // OpenExisting reports the missing file.
    if (folder.Layout == TDataLayout::UserData) {
        const auto bundled = BundledHistoryPath(FExeDir);
        try {
            EnsureDatabase(folder.Folder, bundled, [&] {
                std::cerr << "First start: making " << path.string() << " from the bundled history " << bundled.string()
                          << '\n';
            });
        } catch (const TDataFolderError& e) {
            throw TCliFailure{e.what()};
        }
    }
    std::shared_ptr<TDBConnection> connection;
    try {
        connection = TDBConnection::OpenExisting(path);
    } catch (const TDatabaseError& e) {
        throw TCliFailure{e.what()};
    }
    bool hasTable = false;
    try {
        hasTable = connection->HasRodaTable();
    } catch (const std::exception& e) {
        throw TCliFailure{"Cannot read database \"" + path.string() + "\": " + e.what()};
    }
    // Refused here so that the loads that follow can rely on table RODA being there.
    if (!hasTable) {
        throw TCliFailure{"Database \"" + path.string() + "\" has no table RODA"};
    }
    // Set only once the file is known to hold table RODA.
    connection->PreferMappedReads();
    return connection;
}

std::unique_ptr<TKQXSMemoryManager> TCliContext::LoadStore(TLoadScope scope,
                                                           std::shared_ptr<TDBConnection>* connectionOut) const
{
    auto connection = OpenDatabase();
    auto store = std::make_unique<TKQXSMemoryManager>(connection);
    bool ok = false;
    std::string message;
    // The load reports through this callback. If it is never called, ok stays false and the load
    // counts as failed, with an empty message.
    store->OnLoadComplete = [&](bool success, int32_t, const std::string& m) {
        ok = success;
        message = m;
    };
    store->LoadFromDatabase(scope);
    // Cleared so the store keeps no callback that refers to these locals after the function
    // returns.
    store->OnLoadComplete = nullptr;
    if (!ok) {
        throw TCliFailure{"Loading \"" + DatabasePath().string() + "\" failed: " + message};
    }
    if (connectionOut) {
        *connectionOut = connection;
    }
    return store;
}

} // namespace morvanel::cli
