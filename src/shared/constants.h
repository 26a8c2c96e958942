// Fixed names, numbers and message texts of the program.
#pragma once

#include <cstdint>

namespace shared {

inline constexpr const char* ApplicationTitle = "Quillon";
inline constexpr const char* MainWindowTitle = "ViradEved Quillon";
inline constexpr const char* TerminatingCaption = "Terminating Program...";
inline constexpr int HintPauseMs = 350;

// Window messages of the main window.
inline constexpr uint32_t UM_RESTORE = 0x0401;
inline constexpr uint32_t UM_GETAPPHANDLE = 0x0402;
inline constexpr uint32_t UM_TERMINATE = 0x0403;
// A message that carries the path of a list file (in the code page) to the
// main window of the running copy, which opens it; answered with the
// acknowledgement value.
inline constexpr uint32_t UM_OPENLIST = 0x0404;
// The answer of a running copy (and of the tray companion) to UM_RESTORE.
inline constexpr int32_t AcknowledgeValue = 0x51C0FFEE;

inline constexpr const char* CatalogueFileName = "ListDefs.dat";
inline constexpr const char* PreferencesFileName = "Pref.dat";
inline constexpr const char* ListFileExtension = ".qln";
inline constexpr const char* CompanionFileName = "VivazidAverera.exe";
inline constexpr const char* ProgramFileName = "Quillon.exe";

namespace msg {
inline constexpr const char* InvalidRecordRead = "Invalid Record Read!";
inline constexpr const char* InvalidRecordChange = "Invalid Record Change!";
inline constexpr const char* NoListsToLoad = "No lists to load!";
inline constexpr const char* ListFileMissing = "Error loading list! File doesn't exist";
inline constexpr const char* ErrorAdding = "Error adding listing!";
inline constexpr const char* ErrorEditing = "Error editing listing!";
inline constexpr const char* ErrorDeleting = "Error deleting listing!";
// Why a command refused to change a listing that another program changed or
// removed since the window read it.
inline constexpr const char* ListingChangedElsewhere =
    "The listing was changed or removed by another program.";
inline constexpr const char* NoListingToEdit = "No listing to edit!";
inline constexpr const char* NoListingToDelete = "No listing to delete!";
inline constexpr const char* NameRequired = "You must enter at least a name!";
inline constexpr const char* AddingBusy = "Adding and Indexing...";
inline constexpr const char* EditingBusy = "Editing and Indexing...";
inline constexpr const char* DeletingBusy = "Updating and Indexing List...";
// The busy panel while a change waits for another program's lock.
inline constexpr const char* WaitingForList = "Another program is changing the list...";
inline constexpr const char* FileNameInvalid = "File name is invalid!";
inline constexpr const char* ListNameRequired = "You must give the list a name!";
inline constexpr const char* FileAlreadyExists = "File already exists!";
inline constexpr const char* NotValidFileName = "Not a valid file name!";
inline constexpr const char* CannotCreateList = "Error! Cannot create a new list!";
inline constexpr const char* NoListToEdit = "No list is selected to edit!";
inline constexpr const char* NoListToRemove = "No list is selected to remove!";
inline constexpr const char* CopyingFile = "Copying file...";
} // namespace msg

} // namespace shared
