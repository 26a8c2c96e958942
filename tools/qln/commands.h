// The commands of qln. Texts arrive in UTF-8 and are kept in the system
// code page inside; every command either does its whole work or throws Refusal (bad
// input) or platform::FileError, leaving the list file as it was.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qln {

// How a name given to add or import is stored: in the capitals of the
// program's name edit (as its Add dialog stores it), or as it is given.
enum class NameCase { Capitals, AsGiven };

// Writes a blank list file; refuses an existing file.
void NewList(const std::string& file);
// Adds one listing as the program's Add command does; returns its number.
int32_t AddListing(const std::string& file, const std::vector<std::string>& values,
                   NameCase nameCase = NameCase::Capitals);
// Removes listing n, given as typed.
void DeleteListing(const std::string& file, const std::string& n);
// Writes every listing to standard output: as CSV, as CSV for reading in a
// spreadsheet (a byte-order mark first, formulas kept from running), or as
// vCards of 4.0 or 3.0.
enum class ExportFormat { Csv, Spreadsheet, Vcard, Vcard3 };
void ExportList(const std::string& file, ExportFormat format);
// Adds every row of a CSV file or every card of a vCard file (told apart by
// their content); the result equals adding them one by one. Refuses a list
// out of name order or with a name that begins with a space.
void ImportFile(const std::string& file, const std::string& path,
                NameCase nameCase = NameCase::Capitals);
// Prints the listings that hold every criterion given (options --name ..
// --notes), letters a..z of either case, as CSV with their record numbers.
void SearchListings(const std::string& file, const std::map<std::string, std::string>& options);
// The same for the listings whose phone number holds digits exactly.
void ReverseLookup(const std::string& file, const std::string& digits);
// Prints the problems of a list file; returns how many there are.
std::size_t CheckListFile(const std::string& file);

// Helpers shared by the commands.
// A UTF-8 text in the code page, or Refusal naming what it is.
std::string ToBytes(const std::string& utf8, const std::string& what);
// The number of listings of a list file; Refusal when it is no list.
int32_t CountListings(const std::string& file);
// All of bytes to standard output.
void WriteOut(const std::string& bytes);
// A UTF-8 text with its control characters (C0, DEL and C1) and backslashes
// escaped, for messages that show texts from files or arguments.
std::string Printable(const std::string& utf8);
// Set once a command's change is in its file: from then on no failure may
// say that nothing changed.
void MarkChanged();
bool ChangeMade();

} // namespace qln
