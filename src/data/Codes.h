#pragma once

// The coded values stored in the shop's tables, by name. The numbers are what the database
// rules and the reports compare against, so they never change.

// Document kind: TURU_ID on headers, sales and lines.
enum class DocKind : int {
    Purchase = 1,        // "Alış"
    SalesReturn = 2,     // "Satış İade"
    Sale = 3,            // "Satış"
    PurchaseReturn = 4,  // "Alış İade"
    Retail = 5,          // "Perakende"
    OpeningBalance = 6,  // "Devir"
};

// Record state: REC_ID on document headers and lines.
enum class RecordState : int { Active = 1, Cancelled = 2 };

// Payment state: TAHSILAT_TURU_ID on a retail sale; anything but Taken is an open sale.
enum class PaymentState : int { Taken = 1 };

// VAT mode: KDV_ID with its text KDV_TURU.
enum class VatMode : int { Excluded = 1, Included = 2 };

// What choosing a row in the stock list does: open the card, or add the stock as a new line of
// the open entry document, exit document or retail sale.
enum class PickerMode : int { List = 0, EntryDocument = 1, ExitDocument = 2, RetailSale = 3 };

// Whether the document or sale on screen has unsaved work (TDM::documentState()).
enum DocumentState : int {
    DocumentUntouched = 0,  // nothing has set it yet
    DocumentSaved = 1,      // the document or sale on screen has nothing unsaved
    DocumentUnsaved = 2,    // it is new or has unsaved changes
};

// The stored number of a coded value.
template <class Code>
constexpr int code(Code c)
{
    return static_cast<int>(c);
}
