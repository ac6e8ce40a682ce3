// Data-aware editors: what they show as the dataset moves, and what typing, clicking and
// choosing write into the fields.

#include "DataUiFixture.h"
#include "Typing.h"

#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLabel.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DBRadioGroup.h"

#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

using ds::DataSet;

namespace {

// Selecting everything first makes the typed text replace the box's content instead of being
// inserted at the cursor.
void retype(QLineEdit &edit, const QString &text)
{
    edit.selectAll();
    typeText(&edit, text);
}

} // namespace

using DataEditors = DataUiTest;

// Each key goes into the field as it is typed. The dataset is already in Edit with the new text
// before focus leaves the box, and posting then stores it.
TEST_F(DataEditors, TypingInATextBoxStartsTheEditAndWritesEachKey)
{
    addStock(1, QStringLiteral("ÇAY"));
    auto stok = table("T_STOK");
    stok->open();
    ds::DataSource source(stok.get());
    ui::DBEdit edit;
    edit.bind(&source, "STOK_ADI");
    // Binding shows the current row's value at once, before any typing.
    ASSERT_EQ(edit.text(), QStringLiteral("ÇAY"));

    retype(edit, QStringLiteral("Şeker"));

    // No leaving the box: a post from a tool button or a function key sees the text.
    EXPECT_EQ(stok->state(), DataSet::Edit);
    EXPECT_EQ(stok->fieldByName("STOK_ADI")->asString(), QStringLiteral("Şeker"));
    // The post comes straight from the dataset, not from the editor, and still stores what was
    // typed.
    stok->post();
    EXPECT_EQ(db.scalar("SELECT STOK_ADI FROM T_STOK WHERE STOK_ID = 1").toString(), QStringLiteral("Şeker"));
}

TEST_F(DataEditors, UpperCaseTextBoxWritesTurkishCapitals)
{
    addStock(1, QStringLiteral("X"));
    auto stok = table("T_STOK");
    stok->open();
    ds::DataSource source(stok.get());
    ui::DBEdit edit;
    // With Turkish upper case, the editor and the field both get the capitalised text.
    edit.setTurkishUpperCase(true);
    edit.bind(&source, "STOK_ADI");

    retype(edit, QStringLiteral("istanbul ılık"));

    // Turkish rules map i to İ and ı to I, so "istanbul ılık" becomes "İSTANBUL ILIK".
    // Upper-casing without them would turn the i into I.
    EXPECT_EQ(edit.text(), QStringLiteral("İSTANBUL ILIK"));
    EXPECT_EQ(stok->fieldByName("STOK_ADI")->asString(), QStringLiteral("İSTANBUL ILIK"));
}

TEST_F(DataEditors, NumberBoxesTakeTurkishTextAndReportWhatTheFieldRefuses)
{
    // The stored price 2.5 and shortcut 7 are what the refused cases must leave in the fields and
    // what the database must still hold at the end.
    addStock(1, QStringLiteral("ÇAY"), 2.5, 7);
    auto stok = table("T_STOK");
    stok->open();
    ds::DataSource source(stok.get());
    // "1.234,5" reads as 1234.5 because '.' groups thousands and ',' is the decimal mark. "abc"
    // and "on iki" are refused with the message for an integer or a number field, and the field
    // keeps 7 or 2.5.
    const struct Case {
        const char *field;
        const char *typed;
        QVariant value;     // the field's value after Enter
        const char *error;  // the error box, if any
    } cases[] = {
        {"SATIS_FIYATI", "12,5", 12.5, nullptr},
        {"SATIS_FIYATI", "1.234,5", 1234.5, nullptr},
        {"KISA_YOL", "42", 42, nullptr},
        {"KISA_YOL", "abc", 7, "'abc' geçerli bir tam sayı değil"},
        {"SATIS_FIYATI", "on iki", 2.5, "'on iki' geçerli bir sayı değil"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // A fresh editor per case, bound to the same source, so each case starts with the field's
        // current text.
        ui::DBEdit edit;
        edit.bind(&source, c.field);

        retype(edit, QString::fromUtf8(c.typed));
        // Enter writes the text to the field. A refusal leaves the field as it was and raises the
        // error box.
        QTest::keyClick(&edit, Qt::Key_Return);

        EXPECT_EQ(stok->fieldByName(c.field)->value(), c.value);
        if (c.error) {
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_EQ(boxes.boxes()[0].text, QString::fromUtf8(c.error));
            EXPECT_EQ(boxes.boxes()[0].caption, QStringLiteral("Hata"));
            // The refused text stays for the user to correct.
            EXPECT_EQ(edit.text(), QString::fromUtf8(c.typed));
            EXPECT_TRUE(edit.hasUnwrittenText());
            // Clearing the recorded boxes keeps the fixture's TearDown check, which expects none,
            // from failing on the expected one.
            boxes.clear();
        }
        // Cancel drops each case's change, so every case starts from the stored 2.5 and 7, and the
        // editor falls back to the field's display text.
        stok->cancel();
        EXPECT_EQ(edit.text(), stok->fieldByName(c.field)->displayText()) << "cancel shows the field again";
    }
    // Nothing was posted, so the database still holds the seeded values.
    EXPECT_EQ(db.row("SELECT SATIS_FIYATI, KISA_YOL FROM T_STOK WHERE STOK_ID = 1"),
              (QVariantMap{{"SATIS_FIYATI", 2.5}, {"KISA_YOL", 7}}));
}

TEST_F(DataEditors, PostWithTextTheFieldRefusesStopsAndKeepsTheText)
{
    // A key or tool button posts while the box still holds what the user typed.
    addStock(1, QStringLiteral("ÇAY"), 2.5, 7);
    auto stok = table("T_STOK");
    stok->open();
    ds::DataSource source(stok.get());
    ui::DBEdit edit;
    edit.bind(&source, "KISA_YOL");
    // "12a" stays in the box unwritten, because the field cannot take it as an integer.
    retype(edit, "12a");
    EXPECT_TRUE(edit.hasUnwrittenText());
    // The post first writes the box's text, and the conversion failure propagates out of post. The
    // dataset stays in Edit and the text stays for correction.
    EXPECT_THROW(stok->post(), ds::ConversionError);
    EXPECT_EQ(stok->state(), ds::DataSet::Edit);
    EXPECT_EQ(edit.text(), "12a");

    // Once corrected, the same post writes 12 and stores it.
    retype(edit, "12");
    stok->post();
    EXPECT_EQ(db.scalar("SELECT KISA_YOL FROM T_STOK WHERE STOK_ID = 1"), 12);
}

// With no row to edit, the typed text is what starts the first one: writing it must not ask the
// box for the same text again while that row is being started.
TEST_F(DataEditors, TextTypedOverAnEmptyDatasetStartsItsFirstRow)
{
    // No seeded unit starts with "KU", so the dataset opens empty and the first key must create
    // the row.
    auto units = table("P_STOK_BIRIM", "SELECT * FROM P_STOK_BIRIM WHERE BIRIM STARTING WITH 'KU'");
    units->open();
    ASSERT_TRUE(units->isEmpty());
    ds::DataSource source(units.get());
    ui::DBEdit edit;
    edit.bind(&source, "BIRIM");

    // One typed word gives one inserted row holding the whole word. The count of 1 shows the row
    // was started once, not once per key.
    typeText(&edit, "KUTU");
    EXPECT_EQ(units->state(), DataSet::Insert);
    EXPECT_EQ(units->fetchedCount(), 1);
    EXPECT_EQ(units->fieldByName("BIRIM")->asString(), "KUTU");
    QTest::keyClick(&edit, Qt::Key_Return);
    // checkBrowseMode ends the pending insert; afterwards the dataset is in Browse and the row is
    // in the database.
    units->checkBrowseMode();
    EXPECT_EQ(units->state(), DataSet::Browse);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM P_STOK_BIRIM WHERE BIRIM = 'KUTU'"), 1);
}

TEST_F(DataEditors, CheckBoxStoresFlagTextsAndIsTickedOnlyForTheExactText)
{
    auto ayar = table("T_AYAR");
    ayar->open();
    ds::DataSource source(ayar.get());
    ds::Field *flag = ayar->fieldByName("ALIS_KDV_TF");
    ui::DBCheckBox box(QStringLiteral("Stok Giriş Kdv Dahil"));
    box.bind(&source, "ALIS_KDV_TF");
    // The settings row is expected to hold the exact text "True", which ticks the box.
    ASSERT_EQ(flag->asString(), QStringLiteral("True"));
    EXPECT_TRUE(box.isChecked());

    // A click starts the edit and writes the unchecked text; a second click writes "True" back.
    box.click();
    EXPECT_EQ(ayar->state(), DataSet::Edit);
    EXPECT_EQ(flag->asString(), QStringLiteral("False"));
    box.click();
    EXPECT_EQ(flag->asString(), QStringLiteral("True"));

    // Only the exact checked text ticks the box: other cases of "true", an empty text and "False"
    // all leave it unticked.
    for (const char *text : {"true", "TRUE", "", "False"}) {
        flag->setAsString(QString::fromUtf8(text));
        EXPECT_FALSE(box.isChecked()) << text;
    }
    // setValues replaces the two texts. The field still holds "False", which matches neither, so
    // the box is unticked and the click writes the new checked text "E".
    box.setValues(QStringLiteral("E"), QStringLiteral("H"));
    box.click();
    EXPECT_EQ(flag->asString(), QStringLiteral("E"));
}

TEST_F(DataEditors, RadioGroupShowsTheItemWithTheStoredCaptionAndStoresTheChosenOne)
{
    auto ayar = table("T_AYAR");
    ayar->open();
    ds::DataSource source(ayar.get());
    ds::Field *stored = ayar->fieldByName("STOK_ARA");
    ui::DBRadioGroup group;
    group.setItems({QStringLiteral("Stok Adı"), QStringLiteral("Stok Kodu"), QStringLiteral("Grubu"), QStringLiteral("Barkod")});
    // The number of columns only lays out the buttons; the item indexes stay in setItems order.
    group.setColumns(4);
    group.bind(&source, "STOK_ARA");
    QSignalSpy chosen(&group, &ui::DBRadioGroup::itemChosen);

    const struct Case {
        const char *stored;
        int index;
    } cases[] = {{"Barkod", 3}, {"Stok Adı", 0}, {"stok adı", -1}, {"Stok Adi", -1}, {"", -1}};
    // The dataset is put into Edit so the field can be written here; the edit is cancelled after
    // the loop.
    ayar->edit();
    for (const Case &c : cases) {
        stored->setAsString(QString::fromUtf8(c.stored));
        EXPECT_EQ(group.itemIndex(), c.index) << c.stored;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(group.button(i)->isChecked(), i == c.index) << c.stored << " item " << i;
    }
    EXPECT_EQ(chosen.count(), 0) << "showing the field is no choice of the user";
    ayar->cancel();

    // The user's click on the third item starts the edit, stores its caption, and emits itemChosen
    // once with index 2.
    group.button(2)->click();

    EXPECT_EQ(ayar->state(), DataSet::Edit);
    EXPECT_EQ(stored->asString(), QStringLiteral("Grubu"));
    EXPECT_EQ(group.itemIndex(), 2);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen[0][0].toInt(), 2);
}

TEST_F(DataEditors, LookupComboListsTheUnitsAndStoresTheChosenOne)
{
    auto ayar = table("T_AYAR");
    auto units = query("SELECT BIRIM FROM P_STOK_BIRIM ORDER BY BIRIM");
    ayar->open();
    units->open();
    ds::DataSource ayarSource(ayar.get());
    ds::DataSource unitSource(units.get());
    ui::DBLookupComboBox combo;
    combo.bind(&ayarSource, "BIRIM");
    // The list source is set after binding; the list's items come from the query in its ORDER BY
    // order.
    combo.setListSource(&unitSource, "BIRIM");

    QStringList listed;
    for (int i = 0; i < combo.count(); ++i)
        listed << combo.itemText(i);
    EXPECT_EQ(listed, (QStringList{"ADET", "KG", "KOLİ", "LT", "MT", "PAKET"}));
    // Reading the items for the list leaves the unit dataset on its first row (recNo counts from
    // 1).
    EXPECT_EQ(units->recNo(), 1) << "reading the list does not move the unit list";
    EXPECT_EQ(combo.currentText(), QStringLiteral("ADET"));

    // The Down key moves from ADET to the next item, KG, starts the edit and writes KG into the
    // setting.
    QTest::keyClick(&combo, Qt::Key_Down);

    EXPECT_EQ(ayar->state(), DataSet::Edit);
    EXPECT_EQ(ayar->fieldByName("BIRIM")->asString(), QStringLiteral("KG"));

    // A stored unit the list does not have shows as none.
    ayar->fieldByName("BIRIM")->setAsString(QStringLiteral("DÜZİNE"));
    // A stored value the list lacks gives index -1, not the nearest or first item.
    EXPECT_EQ(combo.currentIndex(), -1);
}

TEST_F(DataEditors, EditorsFollowTheDatasetAsItMovesClosesAndOpens)
{
    addStock(1, QStringLiteral("ÇAY"), 1234.5);
    addStock(2, QStringLiteral("ŞEKER"), 2);
    auto stok = table("T_STOK");
    // Grouping with two fixed decimals in the Turkish locale shows 1234.5 as "1.234,50" and 2 as
    // "2,00".
    stok->setDisplayFormat("SATIS_FIYATI", "###,###,##0.00");
    stok->open();
    ds::DataSource source(stok.get());
    ui::DBEdit name;
    name.bind(&source, "STOK_ADI");
    ui::DBEdit price;
    price.bind(&source, "SATIS_FIYATI");
    ui::DBLabel priceLabel;
    priceLabel.bind(&source, "SATIS_FIYATI");
    const auto shown = [&] { return QStringList{name.text(), price.text(), priceLabel.text()}; };

    EXPECT_EQ(shown(), (QStringList{"ÇAY", "1.234,50", "1.234,50"}));
    stok->next();
    EXPECT_EQ(shown(), (QStringList{"ŞEKER", "2,00", "2,00"}));
    // A closed dataset empties every bound editor and makes the text box read-only; reopening
    // shows the first row again and makes it editable.
    stok->close();
    EXPECT_EQ(shown(), (QStringList{"", "", ""}));
    EXPECT_TRUE(name.isReadOnly());
    stok->open();
    EXPECT_EQ(shown(), (QStringList{"ÇAY", "1.234,50", "1.234,50"}));
    EXPECT_FALSE(name.isReadOnly());

    // Code writing a field shows at once; so does a typed value in the label.
    stok->edit();
    stok->fieldByName("STOK_ADI")->setAsString(QStringLiteral("ÇAY 1 KG"));
    // The price box keeps the raw typed "99,9", while the label, reading the field written on each
    // key, shows it formatted as "99,90".
    retype(price, QStringLiteral("99,9"));
    EXPECT_EQ(shown(), (QStringList{"ÇAY 1 KG", "99,9", "99,90"}));
}

TEST_F(DataEditors, DateBoxShowsTurkishDatesAndEmptyAndWritesTheUsersDate)
{
    // The second row's NULL date tests the empty display.
    db.exec("INSERT INTO T_STOK_BASLIK (BASLIK_ID, FRM_ID, TURU_ID, TURU, TARIH) VALUES (1, 1, 1, 'Alış', '2026-12-13')");
    db.exec("INSERT INTO T_STOK_BASLIK (BASLIK_ID, FRM_ID, TURU_ID, TURU, TARIH) VALUES (2, 1, 1, 'Alış', NULL)");
    auto fis = table("T_STOK_BASLIK");
    fis->open();
    ds::DataSource source(fis.get());
    ui::DBDateEdit date;
    date.bind(&source, "TARIH");
    // The stored ISO date is shown as day, month and year separated by dots.
    EXPECT_EQ(date.text(), QStringLiteral("13.12.2026"));

    fis->next();
    // A NULL field shows an empty date box, and isNull reports it.
    EXPECT_TRUE(date.isNull());
    EXPECT_EQ(date.text().trimmed(), QString());

    fis->prior();
    date.setCurrentSection(QDateTimeEdit::DaySection);
    // Up on the day section adds one day, starts the edit and writes the next day into the field.
    QTest::keyClick(&date, Qt::Key_Up);
    EXPECT_EQ(fis->state(), DataSet::Edit);
    EXPECT_EQ(fis->fieldByName("TARIH")->asDate(), QDate(2026, 12, 14));

    // Clearing the box writes NULL, not a default date.
    date.clearDate();
    EXPECT_TRUE(fis->fieldByName("TARIH")->isNull());
}
