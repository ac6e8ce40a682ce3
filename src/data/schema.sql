/* Dorvika Free database: tables, generators, the rules the database keeps, seed rows.
   Made by "dorvika-db create" on a new database whose default character set is WIN1254.
   Run as a script: ';' ends a statement, "SET TERM" switches it around PSQL bodies. */

SET SQL DIALECT 3;

/* Every text column sorts and upper-cases by Turkish rules. */
ALTER CHARACTER SET WIN1254 SET DEFAULT COLLATION PXW_TURK;

/* ---------------------------------------------------------------- tables */

CREATE TABLE T_FIRMA (
    FRM_ID              INTEGER NOT NULL,
    FIRMA_ADI           VARCHAR(50),
    CONSTRAINT PK_T_FIRMA PRIMARY KEY (FRM_ID)
);

/* Settings: exactly one row. */
CREATE TABLE T_AYAR (
    ALIS_KDV_TF         VARCHAR(20),
    SATIS_KDV_TF        VARCHAR(20),
    PERAKENDE_KDV_TF    VARCHAR(20),
    N_STOK_GIRIS        INTEGER,
    M_STOK_GIRIS        VARCHAR(20),
    N_STOK_CIKIS        INTEGER,
    M_STOK_CIKIS        VARCHAR(20),
    N_PERAKENDE         INTEGER,
    M_PERAKENDE         VARCHAR(20),
    ISKONTO             DOUBLE PRECISION,
    M_STOK_KODU         VARCHAR(20),
    N_STOK_KODU         INTEGER,
    M_BARKOD            VARCHAR(20),
    N_BARKOD            INTEGER,
    STOK_ARA            VARCHAR(20),
    STOK_ARA_OPSIYON    VARCHAR(20),
    FORMAT_MIKTAR       VARCHAR(20),
    FORMAT_FIYAT        VARCHAR(20),
    SK_AFIYAT_OG        VARCHAR(20),
    BIRIM               VARCHAR(20),
    KDV                 INTEGER,
    KULLANICI_HATIRLA   VARCHAR(20),
    SAVE_KULLANICI_ADI  VARCHAR(20),
    SAVE_KULLANICI_SIFRE VARCHAR(20)
);

/* SIFRE holds a password hash: a libsodium Argon2id string, or in older rows a salted
   "pbkdf2_sha256$iterations$salt$hash" (base64) that the login replaces. */
CREATE TABLE T_KULLANICI (
    ID                  INTEGER NOT NULL,
    ADI                 VARCHAR(20),
    SIFRE               VARCHAR(128),
    /* 1: may open the cash drawer with the sale screen's key (a cash payment opens it anyway). */
    CEKMECE             SMALLINT DEFAULT 0,
    CONSTRAINT PK_T_KULLANICI PRIMARY KEY (ID)
);

CREATE TABLE T_CARI (
    CARI_ID             INTEGER NOT NULL,
    CARI_KODU           VARCHAR(20),
    CARI_ADI            VARCHAR(75),
    ACIKLAMA            VARCHAR(75),
    FRM_ID              INTEGER,
    VERGI_NO            VARCHAR(40),
    VERGI_DAIRESI       VARCHAR(40),
    ADRES               VARCHAR(50),
    ADRES2              VARCHAR(50),
    CONSTRAINT PK_T_CARI PRIMARY KEY (CARI_ID),
    CONSTRAINT FK_T_CARI_FIRMA FOREIGN KEY (FRM_ID) REFERENCES T_FIRMA (FRM_ID)
);

/* The stock card's own columns. Programs read and write cards through the view T_STOK, which
   adds the balance columns (GIREN, CIKAN, BAKIYE, DEVIR, SON_ALIS, SON_SATIS, BIRIM_MALIYET)
   computed from the movements when read, so that no line write touches the card's row: two tills
   selling the same product, or one selling it while another edits its card, never meet on it. */
CREATE TABLE X_STOK_KART (
    STOK_ID             INTEGER NOT NULL,
    FRM_ID              INTEGER,
    BARKOD              VARCHAR(50),
    STOK_ADI            VARCHAR(75),
    BIRIM               VARCHAR(20),
    GRUBU               VARCHAR(40),
    KDV                 DOUBLE PRECISION,
    ISKONTO             DOUBLE PRECISION,
    ALIS_FIYATI         DOUBLE PRECISION,
    SATIS_FIYATI        DOUBLE PRECISION,
    ACIKLAMA            VARCHAR(75),
    STOK_KODU           VARCHAR(50),
    KISA_YOL            INTEGER,
    ALIS_KDV            VARCHAR(20),
    SATIS_KDV           VARCHAR(20),
    GRAMAJ              VARCHAR(20),
    CONSTRAINT PK_X_STOK_KART PRIMARY KEY (STOK_ID),
    CONSTRAINT FK_X_STOK_KART_FIRMA FOREIGN KEY (FRM_ID) REFERENCES T_FIRMA (FRM_ID)
);

CREATE TABLE T_STOK_BASLIK (
    BASLIK_ID           INTEGER NOT NULL,
    FRM_ID              INTEGER,
    TARIH               DATE,
    FIS_NO              VARCHAR(20),
    CARI_ADI            VARCHAR(75),
    ACIKLAMA            VARCHAR(50),
    TURU_ID             INTEGER,
    TURU                VARCHAR(40),
    KDV_TURU            VARCHAR(20),
    KDV_ID              INTEGER,
    CARI_KODU           VARCHAR(20),
    CARI_ID             INTEGER,
    TUTAR               DOUBLE PRECISION,
    KDV                 DOUBLE PRECISION,
    ISKONTO             DOUBLE PRECISION,
    ARA_TUTAR           DOUBLE PRECISION,
    GENEL_TUTAR         DOUBLE PRECISION,
    TUTAR_2             DOUBLE PRECISION,
    YAZI                VARCHAR(75),
    VERGI_NO            VARCHAR(40),
    VARGI_DAIRESI       VARCHAR(40),
    ADRES               VARCHAR(50),
    ADRES2              VARCHAR(50),
    REC_ID              INTEGER,
    CONSTRAINT PK_T_STOK_BASLIK PRIMARY KEY (BASLIK_ID),
    CONSTRAINT FK_T_STOK_BASLIK_FIRMA FOREIGN KEY (FRM_ID) REFERENCES T_FIRMA (FRM_ID)
);

CREATE TABLE T_PERAKENDE_BASLIK (
    PER_ID              INTEGER NOT NULL,
    FRM_ID              INTEGER,
    TARIH               DATE,
    SAAT                TIME,
    TUTAR               DOUBLE PRECISION,
    KASA_TUTAR          DOUBLE PRECISION,
    POS_TUTAR           DOUBLE PRECISION,
    TURU_ID             INTEGER,
    TURU                VARCHAR(20),
    TAHSILAT_TURU       VARCHAR(20),
    KDV_TURU            VARCHAR(20),
    KDV_ID              INTEGER,
    BEKLET              INTEGER,
    FIS_NO              VARCHAR(20),
    ACIKLAMA            VARCHAR(75),
    TAHSILAT_TURU_ID    INTEGER,
    /* The cash handed over and the change given back, when the change was worked out; kept for
       the receipt and its reprint. */
    NAKIT_VERILEN       DOUBLE PRECISION,
    PARA_USTU           DOUBLE PRECISION,
    CONSTRAINT PK_T_PERAKENDE_BASLIK PRIMARY KEY (PER_ID),
    CONSTRAINT FK_T_PERAKENDE_BASLIK_FIRMA FOREIGN KEY (FRM_ID) REFERENCES T_FIRMA (FRM_ID)
);

CREATE TABLE T_STOK_HAREKET (
    SN                  INTEGER NOT NULL,
    FRM_ID              INTEGER,
    BASLIK_ID           INTEGER,
    STOK_ID             INTEGER,
    STOK_KODU           VARCHAR(50),
    STOK_ADI            VARCHAR(75),
    BIRIM               VARCHAR(20),
    GRUBU               VARCHAR(40),
    BARKOD              VARCHAR(50),
    FIYAT               DOUBLE PRECISION,
    GIREN               DOUBLE PRECISION,
    CIKAN               DOUBLE PRECISION,
    TUTAR               DOUBLE PRECISION,
    ISKONTO             DOUBLE PRECISION,
    ISKONTO_TUTAR       DOUBLE PRECISION,
    GENEL_TUTAR         DOUBLE PRECISION,
    TARIH               DATE,
    FIS_NO              VARCHAR(20),
    ACIKLAMA            VARCHAR(75),
    ALIS_FIYATI         DOUBLE PRECISION,
    TURU                VARCHAR(40),
    TURU_ID             INTEGER,
    KDV                 DOUBLE PRECISION,
    KDV_TUTAR           DOUBLE PRECISION,
    ARA_TUTAR           DOUBLE PRECISION,
    KDV_ID              INTEGER,
    KDV_TURU            VARCHAR(20),
    FATURA_FIYAT        DOUBLE PRECISION,
    FATURA_TUTAR        DOUBLE PRECISION,
    CARI_ID             INTEGER,
    CARI_KODU           VARCHAR(20),
    CARI_ADI            VARCHAR(75),
    PER_ID              INTEGER,
    KAR                 DOUBLE PRECISION,
    REC_ID              INTEGER,
    STOK_KART_BAKIYE    DOUBLE PRECISION,
    BIRIM_MALIYET       DOUBLE PRECISION,
    /* Descending, so that no "ORDER BY SN" can walk it over every line of the shop: one
       document's lines are read in order through IX_T_STOK_HAREKET_BASLIK_SN or _PER_SN, by
       any index statistics, even none. */
    CONSTRAINT PK_T_STOK_HAREKET PRIMARY KEY (SN) USING DESCENDING INDEX PK_T_STOK_HAREKET,
    CONSTRAINT FK_T_STOK_HAREKET_FIRMA FOREIGN KEY (FRM_ID) REFERENCES T_FIRMA (FRM_ID),
    CONSTRAINT FK_T_STOK_HAREKET_BASLIK FOREIGN KEY (BASLIK_ID)
        REFERENCES T_STOK_BASLIK (BASLIK_ID) ON DELETE CASCADE,
    CONSTRAINT FK_T_STOK_HAREKET_PERAKENDE FOREIGN KEY (PER_ID)
        REFERENCES T_PERAKENDE_BASLIK (PER_ID) ON DELETE CASCADE,
    CONSTRAINT FK_T_STOK_HAREKET_STOK FOREIGN KEY (STOK_ID)
        REFERENCES X_STOK_KART (STOK_ID) ON DELETE CASCADE
);

CREATE TABLE P_STOK_GRUBU (
    GRUBU               VARCHAR(40) NOT NULL,
    CONSTRAINT PK_P_STOK_GRUBU PRIMARY KEY (GRUBU)
);

CREATE TABLE P_STOK_BIRIM (
    BIRIM               VARCHAR(20) NOT NULL,
    CONSTRAINT PK_P_STOK_BIRIM PRIMARY KEY (BIRIM)
);

/* Running sums behind the balance columns of T_STOK as insert-only rows: every line write adds
   a row with its change (the old line's share taken away, the new one's added), and the balance
   is the SUM of a stock's rows. Inserts never wait for another till; P_STOK_TOPLAM_KATLA folds a
   stock's rows into one from time to time (the program does it when it commits at a safe point)
   so the sums stay a few rows long.
   MALIYET_MIKTAR and MALIYET_TUTAR are the quantity and net amount of the active purchase and
   opening-balance lines, whose ratio is the unit cost. No window reads this table.
   Every card has exactly one row with KART 1, made with the card and carried by every fold, so
   that a join of cards with their rows meets every card and SUM(KART) counts them.
   A fold also writes the stock's newest purchase and sale prices into the row it leaves; while
   that row is the stock's only one, no line has changed since, and SON_ALIS and SON_SATIS of
   T_STOK read them from it instead of searching the lines. */
CREATE TABLE X_STOK_TOPLAM (
    STOK_ID             INTEGER NOT NULL,
    KART                SMALLINT DEFAULT 0 NOT NULL,
    SON_ALIS            DOUBLE PRECISION,
    SON_SATIS           DOUBLE PRECISION,
    GIREN               DOUBLE PRECISION DEFAULT 0 NOT NULL,
    CIKAN               DOUBLE PRECISION DEFAULT 0 NOT NULL,
    DEVIR               DOUBLE PRECISION DEFAULT 0 NOT NULL,
    MALIYET_MIKTAR      DOUBLE PRECISION DEFAULT 0 NOT NULL,
    MALIYET_TUTAR       DOUBLE PRECISION DEFAULT 0 NOT NULL,
    CONSTRAINT FK_X_STOK_TOPLAM_STOK FOREIGN KEY (STOK_ID) REFERENCES X_STOK_KART (STOK_ID) ON DELETE CASCADE
);

/* One row per stock whose sums have been folded: a fold takes its stock's row first, so two
   connections never fold the same stock at once (the second leaves it alone, without waiting). */
CREATE TABLE X_STOK_KATLAMA (
    STOK_ID             INTEGER NOT NULL,
    CONSTRAINT PK_X_STOK_KATLAMA PRIMARY KEY (STOK_ID)
);

/* The stocks whose running sums this connection has added rows to since its last fold: what the
   next fold has to look at, without scanning every stock's sums. Private to the connection. */
CREATE GLOBAL TEMPORARY TABLE X_STOK_DEGISEN (
    STOK_ID             INTEGER NOT NULL,
    CONSTRAINT PK_X_STOK_DEGISEN PRIMARY KEY (STOK_ID)
) ON COMMIT PRESERVE ROWS;

/* Number series of each till that names itself in its connection settings, so that tills never
   share the settings row's counters. SAYAC is the counter's column name in T_AYAR. */
CREATE TABLE X_KASA_SAYAC (
    KASA                VARCHAR(20) NOT NULL,
    SAYAC               VARCHAR(20) NOT NULL,
    DEGER               INTEGER DEFAULT 0 NOT NULL,
    CONSTRAINT PK_X_KASA_SAYAC PRIMARY KEY (KASA, SAYAC)
);

/* The unpaid retail sale a till has opened: another till may not take it up meanwhile. BAGLANTI
   is the till's CURRENT_CONNECTION; a row whose connection is no longer in MON$ATTACHMENTS (the
   till crashed) holds nothing. Written in short transactions of their own, never in the sale's. */
CREATE TABLE X_PERAKENDE_KASA (
    PER_ID              INTEGER NOT NULL,
    BAGLANTI            BIGINT NOT NULL,
    KASA                VARCHAR(30),
    CONSTRAINT PK_X_PERAKENDE_KASA PRIMARY KEY (PER_ID),
    CONSTRAINT FK_X_PERAKENDE_KASA_BASLIK FOREIGN KEY (PER_ID) REFERENCES T_PERAKENDE_BASLIK (PER_ID)
        ON DELETE CASCADE
);

/* Every opening of this shop's cash drawers: when, by whom, on which till, for which sale (none
   for the key). Kept apart from the sales, so a sale deleted later leaves its openings. */
CREATE TABLE T_CEKMECE (
    ID                  INTEGER NOT NULL,
    ZAMAN               TIMESTAMP,
    KULLANICI           VARCHAR(20),
    KASA                VARCHAR(30),
    PER_ID              INTEGER,
    CONSTRAINT PK_T_CEKMECE PRIMARY KEY (ID)
);

/* ---------------------------------------------------------------- indexes */

/* The sale screen finds a stock by its exact barcode within the company. */
CREATE INDEX IX_T_STOK_BARKOD ON X_STOK_KART (FRM_ID, BARKOD);
/* The stock list searches by the upper-cased text of one of these columns; a "starts with"
   search narrows through these indexes. */
CREATE INDEX IX_T_STOK_ADI_UPPER ON X_STOK_KART COMPUTED BY (UPPER(STOK_ADI));
CREATE INDEX IX_T_STOK_KODU_UPPER ON X_STOK_KART COMPUTED BY (UPPER(STOK_KODU));
CREATE INDEX IX_T_STOK_GRUBU_UPPER ON X_STOK_KART COMPUTED BY (UPPER(GRUBU));
CREATE INDEX IX_T_STOK_BARKOD_UPPER ON X_STOK_KART COMPUTED BY (UPPER(BARKOD));
/* The stock report lists a company's cards by name: read in this order, its first page needs
   only the first cards' balances, not every card's. */
CREATE INDEX IX_X_STOK_KART_ADI ON X_STOK_KART (FRM_ID, STOK_ADI);
/* A scale's code names a weighed card (GRAMAJ 'True', the program's flag text, as the card's
   other check boxes store it) by its shortcut number: no two weighed cards of a company share
   one. The sale screen finds the card through the same expression. */
CREATE UNIQUE INDEX UX_X_STOK_KART_TERAZI ON X_STOK_KART
    COMPUTED BY (IIF(GRAMAJ = 'True', FRM_ID || ':' || KISA_YOL, NULL));
/* A document's header picks its account by name. */
CREATE INDEX IX_T_CARI_ADI ON T_CARI (FRM_ID, CARI_ADI);
/* The entry document list shows the newest documents first, from its first screen on. */
CREATE DESCENDING INDEX IX_T_STOK_BASLIK_YENI ON T_STOK_BASLIK (BASLIK_ID);
/* A document's and a retail sale's lines are read in SN order through these, which walk only
   that document's lines. */
CREATE INDEX IX_T_STOK_HAREKET_BASLIK_SN ON T_STOK_HAREKET (BASLIK_ID, SN);
CREATE INDEX IX_T_STOK_HAREKET_PER_SN ON T_STOK_HAREKET (PER_ID, SN);
/* The newest active purchase or sale line of a stock, found without scanning its lines. */
CREATE DESCENDING INDEX IX_T_STOK_HAREKET_SON ON T_STOK_HAREKET (STOK_ID, TURU_ID, REC_ID, SN);

/* ---------------------------------------------------------------- generators */

CREATE SEQUENCE T_FIRMA_FRM_ID_GEN;
CREATE SEQUENCE T_KULLANICI_ID_GEN;
CREATE SEQUENCE T_CARI_CARI_ID_GEN;
CREATE SEQUENCE T_STOK_STOK_ID_GEN;
CREATE SEQUENCE T_STOK_BASLIK_BASLIK_ID_GEN;
CREATE SEQUENCE T_PERAKENDE_BASLIK_PER_ID_GEN;
CREATE SEQUENCE T_STOK_HAREKET_SN_GEN;
CREATE SEQUENCE T_CEKMECE_ID_GEN;
/* The in-store barcodes given to cards that have none, for their price labels. */
CREATE SEQUENCE X_MAGAZA_BARKOD_GEN;

/* ---------------------------------------------------------------- exceptions */

/* A value the shop's rules refuse; raised with a Turkish sentence of its own, which the program
   shows as it stands. */
CREATE EXCEPTION E_DORVIKA_SINIR 'Değer kabul edilmedi.';

/* ---------------------------------------------------------------- rules */

SET TERM ^ ;

/* Rounds to kuruş, half away from zero. The small allowance keeps values such as 1.005,
   stored as 1.00499999999999989..., rounding up as a person expects. */
CREATE FUNCTION F_KURUS (X DOUBLE PRECISION) RETURNS DOUBLE PRECISION
AS
DECLARE Y DOUBLE PRECISION;
BEGIN
    IF (X IS NULL) THEN
        RETURN NULL;
    Y = ABS(X) * 100;
    Y = FLOOR(Y + 0.5 + Y * 1E-14 + 1E-9);
    IF (X < 0) THEN
        RETURN -Y / 100;
    RETURN Y / 100;
END^

/* X rounded to N decimals, taking away the binary dust that adding and taking away the same
   quantities leaves behind. ROUND works in 64-bit integers: a value too large for N decimals
   there has no dust at that place anyway and is returned as it is. */
CREATE FUNCTION F_TOZ (X DOUBLE PRECISION, N INTEGER) RETURNS DOUBLE PRECISION
AS
BEGIN
    IF (X IS NULL) THEN
        RETURN NULL;
    IF (ABS(X) * POWER(10, N) >= 9E18) THEN
        RETURN X;
    RETURN ROUND(X, N);
END^

/* Keys for rows inserted without one. */
CREATE TRIGGER T_FIRMA_BI FOR T_FIRMA ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
    IF (NEW.FRM_ID IS NULL) THEN
        NEW.FRM_ID = GEN_ID(T_FIRMA_FRM_ID_GEN, 1);
END^

CREATE TRIGGER T_KULLANICI_BI FOR T_KULLANICI ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
    IF (NEW.ID IS NULL) THEN
        NEW.ID = GEN_ID(T_KULLANICI_ID_GEN, 1);
END^

CREATE TRIGGER T_CARI_BI FOR T_CARI ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
    IF (NEW.CARI_ID IS NULL) THEN
        NEW.CARI_ID = GEN_ID(T_CARI_CARI_ID_GEN, 1);
END^

/* The newest active purchase price of a stock, and the newest sale price over documents and
   retail sales, found through IX_T_STOK_HAREKET_SON without scanning the stock's lines. */
CREATE FUNCTION F_STOK_SON_ALIS (STOK_ID INTEGER) RETURNS DOUBLE PRECISION
AS
DECLARE F DOUBLE PRECISION;
BEGIN
    SELECT FIRST 1 H.FIYAT FROM T_STOK_HAREKET H
     WHERE H.STOK_ID = :STOK_ID AND H.TURU_ID = 1 AND H.REC_ID = 1
     ORDER BY H.STOK_ID DESC, H.TURU_ID DESC, H.REC_ID DESC, H.SN DESC
      INTO :F;
    RETURN F;
END^

CREATE FUNCTION F_STOK_SON_SATIS (STOK_ID INTEGER) RETURNS DOUBLE PRECISION
AS
DECLARE SN3 INTEGER;
DECLARE SN5 INTEGER;
DECLARE F3 DOUBLE PRECISION;
DECLARE F5 DOUBLE PRECISION;
BEGIN
    SELECT FIRST 1 H.SN, H.FIYAT FROM T_STOK_HAREKET H
     WHERE H.STOK_ID = :STOK_ID AND H.TURU_ID = 3 AND H.REC_ID = 1
     ORDER BY H.STOK_ID DESC, H.TURU_ID DESC, H.REC_ID DESC, H.SN DESC
      INTO :SN3, :F3;
    SELECT FIRST 1 H.SN, H.FIYAT FROM T_STOK_HAREKET H
     WHERE H.STOK_ID = :STOK_ID AND H.TURU_ID = 5 AND H.REC_ID = 1
     ORDER BY H.STOK_ID DESC, H.TURU_ID DESC, H.REC_ID DESC, H.SN DESC
      INTO :SN5, :F5;
    RETURN IIF(SN5 IS NULL OR SN3 > SN5, F3, F5);
END^

/* A stock's balances and newest prices from its running sums (see X_STOK_TOPLAM), all from one
   pass over its rows: the view T_STOK reads them once per card instead of once per column. While
   the stock's one row is the folded one, no line has changed since the fold, and the newest prices
   are the ones the fold stored; otherwise they are searched in the lines. */
CREATE PROCEDURE P_STOK_BAKIYE (STOK_ID INTEGER)
RETURNS (SON_ALIS DOUBLE PRECISION, SON_SATIS DOUBLE PRECISION, GIREN DOUBLE PRECISION,
         CIKAN DOUBLE PRECISION, BAKIYE DOUBLE PRECISION, DEVIR DOUBLE PRECISION,
         BIRIM_MALIYET DOUBLE PRECISION)
AS
DECLARE N INTEGER;
DECLARE MM DOUBLE PRECISION;
DECLARE MT DOUBLE PRECISION;
BEGIN
    SELECT COUNT(*), COALESCE(SUM(X.GIREN), 0), COALESCE(SUM(X.CIKAN), 0),
           COALESCE(SUM(X.GIREN) - SUM(X.CIKAN), 0), COALESCE(SUM(X.DEVIR), 0),
           COALESCE(SUM(X.MALIYET_MIKTAR), 0), SUM(X.MALIYET_TUTAR), MAX(X.SON_ALIS), MAX(X.SON_SATIS)
      FROM X_STOK_TOPLAM X WHERE X.STOK_ID = :STOK_ID
      INTO :N, :GIREN, :CIKAN, :BAKIYE, :DEVIR, :MM, :MT, :SON_ALIS, :SON_SATIS;
    /* F_TOZ's rounding written out: run for every card a list or report shows, six calls of
       the function cost more than the card's sums. */
    IF (ABS(GIREN) * 1E9 < 9E18) THEN GIREN = ROUND(GIREN, 9);
    IF (ABS(CIKAN) * 1E9 < 9E18) THEN CIKAN = ROUND(CIKAN, 9);
    IF (ABS(BAKIYE) * 1E6 < 9E18) THEN BAKIYE = ROUND(BAKIYE, 6);
    IF (ABS(DEVIR) * 1E9 < 9E18) THEN DEVIR = ROUND(DEVIR, 9);
    IF (ABS(MM) * 1E9 < 9E18) THEN MM = ROUND(MM, 9);
    IF (ABS(MT) * 1E9 < 9E18) THEN MT = ROUND(MT, 9);
    BIRIM_MALIYET = IIF(MM = 0, 0, MT / MM);
    IF (N <> 1) THEN
    BEGIN
        SON_ALIS = F_STOK_SON_ALIS(:STOK_ID);
        SON_SATIS = F_STOK_SON_SATIS(:STOK_ID);
    END
    SUSPEND;
END^

/* The stock card as the programs see it: the card's columns and its balances, in the card's
   column order. Writes go to X_STOK_KART through the triggers below; the balance columns are
   read-only (a value written to them is ignored). The procedure gives every card exactly one row;
   an inner join lets a query that joins T_STOK reach each card through its key (an outer join
   here made the engine compute every card's balances for a join with a single line). */
CREATE VIEW T_STOK (STOK_ID, FRM_ID, BARKOD, STOK_ADI, BIRIM, GRUBU, KDV, ISKONTO, SON_ALIS, SON_SATIS,
                    ALIS_FIYATI, SATIS_FIYATI, ACIKLAMA, STOK_KODU, KISA_YOL, GIREN, CIKAN, BAKIYE, DEVIR,
                    ALIS_KDV, SATIS_KDV, GRAMAJ, BIRIM_MALIYET)
AS
SELECT K.STOK_ID, K.FRM_ID, K.BARKOD, K.STOK_ADI, K.BIRIM, K.GRUBU, K.KDV, K.ISKONTO, B.SON_ALIS, B.SON_SATIS,
       K.ALIS_FIYATI, K.SATIS_FIYATI, K.ACIKLAMA, K.STOK_KODU, K.KISA_YOL, B.GIREN, B.CIKAN, B.BAKIYE, B.DEVIR,
       K.ALIS_KDV, K.SATIS_KDV, K.GRAMAJ, B.BIRIM_MALIYET
  FROM X_STOK_KART K JOIN P_STOK_BAKIYE(K.STOK_ID) B ON 1 = 1^

CREATE TRIGGER T_STOK_BI FOR T_STOK ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
    IF (NEW.STOK_ID IS NULL) THEN
        NEW.STOK_ID = GEN_ID(T_STOK_STOK_ID_GEN, 1);
    INSERT INTO X_STOK_KART (STOK_ID, FRM_ID, BARKOD, STOK_ADI, BIRIM, GRUBU, KDV, ISKONTO, ALIS_FIYATI, SATIS_FIYATI,
                             ACIKLAMA, STOK_KODU, KISA_YOL, ALIS_KDV, SATIS_KDV, GRAMAJ)
    VALUES (NEW.STOK_ID, NEW.FRM_ID, NEW.BARKOD, NEW.STOK_ADI, NEW.BIRIM, NEW.GRUBU, NEW.KDV,
            NEW.ISKONTO, NEW.ALIS_FIYATI, NEW.SATIS_FIYATI, NEW.ACIKLAMA, NEW.STOK_KODU, NEW.KISA_YOL,
            NEW.ALIS_KDV, NEW.SATIS_KDV, NEW.GRAMAJ);
END^

CREATE TRIGGER T_STOK_BU FOR T_STOK ACTIVE BEFORE UPDATE POSITION 0
AS
BEGIN
    UPDATE X_STOK_KART SET STOK_ID = NEW.STOK_ID, FRM_ID = NEW.FRM_ID, BARKOD = NEW.BARKOD, STOK_ADI = NEW.STOK_ADI,
           BIRIM = NEW.BIRIM, GRUBU = NEW.GRUBU, KDV = NEW.KDV, ISKONTO = NEW.ISKONTO,
           ALIS_FIYATI = NEW.ALIS_FIYATI, SATIS_FIYATI = NEW.SATIS_FIYATI, ACIKLAMA = NEW.ACIKLAMA,
           STOK_KODU = NEW.STOK_KODU, KISA_YOL = NEW.KISA_YOL, ALIS_KDV = NEW.ALIS_KDV,
           SATIS_KDV = NEW.SATIS_KDV, GRAMAJ = NEW.GRAMAJ
     WHERE STOK_ID = OLD.STOK_ID;
END^

CREATE TRIGGER T_STOK_BD FOR T_STOK ACTIVE BEFORE DELETE POSITION 0
AS
BEGIN
    DELETE FROM X_STOK_KART WHERE STOK_ID = OLD.STOK_ID;
END^

/* The card's prices and rates within what a shop can mean, as for the lines. */
CREATE TRIGGER X_STOK_KART_BIU FOR X_STOK_KART ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
BEGIN
    IF (ABS(COALESCE(NEW.ALIS_FIYATI, 0)) > 10000000 OR ABS(COALESCE(NEW.SATIS_FIYATI, 0)) > 10000000) THEN
        EXCEPTION E_DORVIKA_SINIR 'Fiyat en çok 10.000.000 TL olabilir.';
    IF (NEW.ISKONTO < 0 OR NEW.ISKONTO > 100) THEN
        EXCEPTION E_DORVIKA_SINIR 'İskonto 0 ile 100 arasında olmalıdır.';
    IF (NEW.KDV < 0 OR NEW.KDV > 100) THEN
        EXCEPTION E_DORVIKA_SINIR 'KDV oranı 0 ile 100 arasında olmalıdır.';
END^

/* The card's own row of running sums (see X_STOK_TOPLAM). */
CREATE TRIGGER X_STOK_KART_AI FOR X_STOK_KART ACTIVE AFTER INSERT POSITION 0
AS
BEGIN
    INSERT INTO X_STOK_TOPLAM (STOK_ID, KART) VALUES (NEW.STOK_ID, 1);
END^

/* Stock document header: state, VAT mode and the account's details. */
CREATE TRIGGER T_STOK_BASLIK_BIU FOR T_STOK_BASLIK ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
DECLARE KDV_TF VARCHAR(20);
BEGIN
    IF (INSERTING) THEN
    BEGIN
        IF (NEW.BASLIK_ID IS NULL) THEN
            NEW.BASLIK_ID = GEN_ID(T_STOK_BASLIK_BASLIK_ID_GEN, 1);
        IF (NEW.REC_ID IS NULL) THEN
            NEW.REC_ID = 1;
        IF (NEW.KDV_ID IS NULL AND NEW.KDV_TURU IS NOT NULL) THEN
            NEW.KDV_ID = IIF(NEW.KDV_TURU = 'Dahil', 2, 1);
        IF (NEW.KDV_ID IS NULL) THEN
        BEGIN
            SELECT FIRST 1 IIF(NEW.TURU_ID IN (1, 2), ALIS_KDV_TF, SATIS_KDV_TF) FROM T_AYAR INTO :KDV_TF;
            NEW.KDV_ID = IIF(KDV_TF = 'True', 2, 1);
        END
    END
    ELSE IF (NEW.KDV_TURU IS DISTINCT FROM OLD.KDV_TURU AND NEW.KDV_TURU IS NOT NULL) THEN
        NEW.KDV_ID = IIF(NEW.KDV_TURU = 'Dahil', 2, 1);
    IF (NEW.KDV_ID IS NOT NULL) THEN
        NEW.KDV_TURU = IIF(NEW.KDV_ID = 2, 'Dahil', 'Hariç');

    /* The account's details are taken when the document gets its account (a new name, or a
       name whose account did not exist yet) and kept from then on as the document was saved
       with them: renaming, changing or deleting the account later leaves the document as it is. */
    IF (UPDATING) THEN
        IF (NEW.CARI_ADI IS NOT DISTINCT FROM OLD.CARI_ADI AND OLD.CARI_ID IS NOT NULL) THEN
        BEGIN
            NEW.CARI_ID = OLD.CARI_ID;
            NEW.CARI_KODU = OLD.CARI_KODU;
            NEW.VERGI_NO = OLD.VERGI_NO;
            NEW.VARGI_DAIRESI = OLD.VARGI_DAIRESI;
            NEW.ADRES = OLD.ADRES;
            NEW.ADRES2 = OLD.ADRES2;
            EXIT;
        END
    NEW.CARI_ID = NULL;
    NEW.CARI_KODU = NULL;
    NEW.VERGI_NO = NULL;
    NEW.VARGI_DAIRESI = NULL;
    NEW.ADRES = NULL;
    NEW.ADRES2 = NULL;
    IF (NEW.CARI_ADI IS NOT NULL) THEN
        SELECT FIRST 1 CARI_ID, CARI_KODU, VERGI_NO, VERGI_DAIRESI, ADRES, ADRES2
          FROM T_CARI
         WHERE FRM_ID IS NOT DISTINCT FROM NEW.FRM_ID AND CARI_ADI = NEW.CARI_ADI
         ORDER BY CARI_ID
          INTO NEW.CARI_ID, NEW.CARI_KODU, NEW.VERGI_NO, NEW.VARGI_DAIRESI, NEW.ADRES, NEW.ADRES2;
END^

/* What a line copies from its header follows the header. */
CREATE TRIGGER T_STOK_BASLIK_AU FOR T_STOK_BASLIK ACTIVE AFTER UPDATE POSITION 0
AS
BEGIN
    IF (NEW.TARIH IS DISTINCT FROM OLD.TARIH OR NEW.FIS_NO IS DISTINCT FROM OLD.FIS_NO
        OR NEW.TURU IS DISTINCT FROM OLD.TURU OR NEW.FRM_ID IS DISTINCT FROM OLD.FRM_ID
        OR NEW.CARI_ID IS DISTINCT FROM OLD.CARI_ID OR NEW.CARI_KODU IS DISTINCT FROM OLD.CARI_KODU
        OR NEW.CARI_ADI IS DISTINCT FROM OLD.CARI_ADI) THEN
        UPDATE T_STOK_HAREKET
           SET FRM_ID = NEW.FRM_ID, TARIH = NEW.TARIH, FIS_NO = NEW.FIS_NO, TURU = NEW.TURU,
               CARI_ID = NEW.CARI_ID, CARI_KODU = NEW.CARI_KODU, CARI_ADI = NEW.CARI_ADI
         WHERE BASLIK_ID = NEW.BASLIK_ID;
END^

/* Retail sale header: VAT mode from the settings. */
CREATE TRIGGER T_PERAKENDE_BASLIK_BIU FOR T_PERAKENDE_BASLIK ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
DECLARE KDV_TF VARCHAR(20);
BEGIN
    IF (INSERTING) THEN
    BEGIN
        IF (NEW.PER_ID IS NULL) THEN
            NEW.PER_ID = GEN_ID(T_PERAKENDE_BASLIK_PER_ID_GEN, 1);
        IF (NEW.KDV_ID IS NULL AND NEW.KDV_TURU IS NOT NULL) THEN
            NEW.KDV_ID = IIF(NEW.KDV_TURU = 'Dahil', 2, 1);
        IF (NEW.KDV_ID IS NULL) THEN
        BEGIN
            SELECT FIRST 1 PERAKENDE_KDV_TF FROM T_AYAR INTO :KDV_TF;
            NEW.KDV_ID = IIF(KDV_TF = 'True', 2, 1);
        END
    END
    ELSE IF (NEW.KDV_TURU IS DISTINCT FROM OLD.KDV_TURU AND NEW.KDV_TURU IS NOT NULL) THEN
        NEW.KDV_ID = IIF(NEW.KDV_TURU = 'Dahil', 2, 1);
    IF (NEW.KDV_ID IS NOT NULL) THEN
        NEW.KDV_TURU = IIF(NEW.KDV_ID = 2, 'Dahil', 'Hariç');
END^

CREATE TRIGGER T_PERAKENDE_BASLIK_AU FOR T_PERAKENDE_BASLIK ACTIVE AFTER UPDATE POSITION 0
AS
BEGIN
    IF (NEW.TARIH IS DISTINCT FROM OLD.TARIH OR NEW.FIS_NO IS DISTINCT FROM OLD.FIS_NO
        OR NEW.TURU IS DISTINCT FROM OLD.TURU OR NEW.FRM_ID IS DISTINCT FROM OLD.FRM_ID) THEN
        UPDATE T_STOK_HAREKET
           SET FRM_ID = NEW.FRM_ID, TARIH = NEW.TARIH, FIS_NO = NEW.FIS_NO, TURU = NEW.TURU
         WHERE PER_ID = NEW.PER_ID;
END^

/* Line completion: copies from the owner and the stock card, defaults, and the amounts.
   q is GIREN for kinds 1, 2, 6 and CIKAN for 3, 4, 5; p the price, d the discount and k the
   VAT rate as fractions.
   VAT excluded (KDV_ID 1): FATURA_TUTAR = r(q*p), discount and VAT on top of it.
   VAT included (KDV_ID 2): the customer pays r(q*p*(1-d)); the net and VAT are taken out
   of that, so a shelf price including VAT is exactly what is paid. */
CREATE TRIGGER T_STOK_HAREKET_BIU FOR T_STOK_HAREKET ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
DECLARE H_FRM_ID INTEGER;
DECLARE H_TARIH DATE;
DECLARE H_FIS_NO VARCHAR(20);
DECLARE H_TURU VARCHAR(40);
DECLARE H_TURU_ID INTEGER;
DECLARE H_KDV_ID INTEGER;
DECLARE H_CARI_ID INTEGER;
DECLARE H_CARI_KODU VARCHAR(20);
DECLARE H_CARI_ADI VARCHAR(75);
DECLARE S_FOUND SMALLINT = 0;
DECLARE S_FRM_ID INTEGER;
DECLARE S_KDV DOUBLE PRECISION;
DECLARE S_ISKONTO DOUBLE PRECISION;
DECLARE S_ALIS_FIYATI DOUBLE PRECISION;
DECLARE S_SATIS_FIYATI DOUBLE PRECISION;
DECLARE S_ALIS_KDV VARCHAR(20);
DECLARE S_SATIS_KDV VARCHAR(20);
DECLARE S_MALIYET DOUBLE PRECISION;
DECLARE CARD_PRICE DOUBLE PRECISION;
DECLARE CARD_INCLUDES SMALLINT;
DECLARE Q DOUBLE PRECISION;
DECLARE P DOUBLE PRECISION;
DECLARE D DOUBLE PRECISION;
DECLARE K DOUBLE PRECISION;
BEGIN
    IF (INSERTING) THEN
    BEGIN
        IF (NEW.SN IS NULL) THEN
            NEW.SN = GEN_ID(T_STOK_HAREKET_SN_GEN, 1);
        IF (NEW.REC_ID IS NULL) THEN
            NEW.REC_ID = 1;
    END

    /* The owner's values. */
    IF (NEW.BASLIK_ID IS NOT NULL) THEN
    BEGIN
        SELECT FRM_ID, TARIH, FIS_NO, TURU, TURU_ID, KDV_ID, CARI_ID, CARI_KODU, CARI_ADI
          FROM T_STOK_BASLIK WHERE BASLIK_ID = NEW.BASLIK_ID
          INTO :H_FRM_ID, :H_TARIH, :H_FIS_NO, :H_TURU, :H_TURU_ID, :H_KDV_ID,
               :H_CARI_ID, :H_CARI_KODU, :H_CARI_ADI;
        IF (ROW_COUNT > 0) THEN
        BEGIN
            NEW.FRM_ID = H_FRM_ID;
            NEW.TARIH = H_TARIH;
            NEW.FIS_NO = H_FIS_NO;
            NEW.TURU = H_TURU;
            NEW.CARI_ID = H_CARI_ID;
            NEW.CARI_KODU = H_CARI_KODU;
            NEW.CARI_ADI = H_CARI_ADI;
            IF (NEW.TURU_ID IS NULL) THEN
                NEW.TURU_ID = H_TURU_ID;
            IF (NEW.KDV_ID IS NULL) THEN
                NEW.KDV_ID = H_KDV_ID;
        END
    END
    ELSE IF (NEW.PER_ID IS NOT NULL) THEN
    BEGIN
        SELECT FRM_ID, TARIH, FIS_NO, TURU, TURU_ID, KDV_ID
          FROM T_PERAKENDE_BASLIK WHERE PER_ID = NEW.PER_ID
          INTO :H_FRM_ID, :H_TARIH, :H_FIS_NO, :H_TURU, :H_TURU_ID, :H_KDV_ID;
        IF (ROW_COUNT > 0) THEN
        BEGIN
            NEW.FRM_ID = H_FRM_ID;
            NEW.TARIH = H_TARIH;
            NEW.FIS_NO = H_FIS_NO;
            NEW.TURU = H_TURU;
            IF (NEW.TURU_ID IS NULL) THEN
                NEW.TURU_ID = H_TURU_ID;
            IF (NEW.KDV_ID IS NULL) THEN
                NEW.KDV_ID = H_KDV_ID;
        END
    END
    /* A new retail line is one piece until the cashier says otherwise. */
    IF (INSERTING AND NEW.TURU_ID = 5 AND NEW.CIKAN IS NULL) THEN
        NEW.CIKAN = 1;

    IF (NEW.KDV_ID IS NULL) THEN
        NEW.KDV_ID = 1;
    NEW.KDV_TURU = IIF(NEW.KDV_ID = 2, 'Dahil', 'Hariç');
    IF (NEW.TURU IS NULL) THEN
        NEW.TURU = DECODE(NEW.TURU_ID, 1, 'Alış', 2, 'Satış İade', 3, 'Satış', 4, 'Alış İade',
                                       5, 'Perakende', 6, 'Devir');

    /* The stock card's values. */
    IF (NEW.STOK_ID IS NOT NULL) THEN
        SELECT 1, FRM_ID, STOK_KODU, STOK_ADI, BIRIM, GRUBU, BARKOD, KDV, ISKONTO,
               ALIS_FIYATI, SATIS_FIYATI, ALIS_KDV, SATIS_KDV,
               /* The unit cost is summed from the running sums: only what goes out needs it. */
               IIF(NEW.TURU_ID IN (3, 4, 5), (SELECT B.BIRIM_MALIYET FROM P_STOK_BAKIYE(NEW.STOK_ID) B), NULL)
          FROM X_STOK_KART WHERE STOK_ID = NEW.STOK_ID
          INTO :S_FOUND, :S_FRM_ID, NEW.STOK_KODU, NEW.STOK_ADI, NEW.BIRIM, NEW.GRUBU, NEW.BARKOD,
               :S_KDV, :S_ISKONTO, :S_ALIS_FIYATI, :S_SATIS_FIYATI, :S_ALIS_KDV, :S_SATIS_KDV, :S_MALIYET;
    IF (S_FOUND = 1) THEN
    BEGIN
        IF (NEW.FRM_ID IS NULL) THEN
            NEW.FRM_ID = S_FRM_ID;
        IF (NEW.KDV IS NULL) THEN
            NEW.KDV = S_KDV;
        IF (NEW.FIYAT IS NULL) THEN
        BEGIN
            IF (NEW.TURU_ID IN (1, 4, 6)) THEN
            BEGIN
                CARD_PRICE = S_ALIS_FIYATI;
                CARD_INCLUDES = IIF(S_ALIS_KDV = 'True', 1, 0);
            END
            ELSE IF (NEW.TURU_ID IN (2, 3, 5)) THEN
            BEGIN
                CARD_PRICE = S_SATIS_FIYATI;
                CARD_INCLUDES = IIF(S_SATIS_KDV = 'True', 1, 0);
            END
            IF (CARD_PRICE IS NOT NULL) THEN
            BEGIN
                K = COALESCE(NEW.KDV, 0) / 100;
                /* A converted price is rounded to kuruş so that a printed price times the
                   quantity is the printed amount. */
                IF (CARD_INCLUDES = 1 AND NEW.KDV_ID = 1) THEN
                    CARD_PRICE = F_KURUS(CARD_PRICE / (1 + K));
                ELSE IF (CARD_INCLUDES = 0 AND NEW.KDV_ID = 2) THEN
                    CARD_PRICE = F_KURUS(CARD_PRICE * (1 + K));
                NEW.FIYAT = CARD_PRICE;
            END
        END
    END
    IF (NEW.ISKONTO IS NULL) THEN
        NEW.ISKONTO = IIF(NEW.TURU_ID IN (3, 5), COALESCE(S_ISKONTO, 0), 0);

    /* What a shop can mean, whichever way the line came: kept well inside what the amounts
       and the balances carry to the kuruş. */
    IF (ABS(COALESCE(NEW.GIREN, 0)) > 1000000 OR ABS(COALESCE(NEW.CIKAN, 0)) > 1000000) THEN
        EXCEPTION E_DORVIKA_SINIR 'Miktar -1.000.000 ile 1.000.000 arasında olmalıdır.';
    IF (ABS(COALESCE(NEW.FIYAT, 0)) > 10000000) THEN
        EXCEPTION E_DORVIKA_SINIR 'Fiyat en çok 10.000.000 TL olabilir.';
    IF (NEW.ISKONTO < 0 OR NEW.ISKONTO > 100) THEN
        EXCEPTION E_DORVIKA_SINIR 'İskonto 0 ile 100 arasında olmalıdır.';
    IF (NEW.KDV < 0 OR NEW.KDV > 100) THEN
        EXCEPTION E_DORVIKA_SINIR 'KDV oranı 0 ile 100 arasında olmalıdır.';

    /* Amounts. */
    Q = COALESCE(IIF(NEW.TURU_ID IN (3, 4, 5), NEW.CIKAN, NEW.GIREN), 0);
    P = COALESCE(NEW.FIYAT, 0);
    D = COALESCE(NEW.ISKONTO, 0) / 100;
    K = COALESCE(NEW.KDV, 0) / 100;
    IF (NEW.KDV_ID = 2) THEN
    BEGIN
        NEW.TUTAR = F_KURUS(Q * P);
        NEW.GENEL_TUTAR = F_KURUS(Q * P * (1 - D));
        NEW.ARA_TUTAR = F_KURUS(NEW.GENEL_TUTAR / (1 + K));
        NEW.KDV_TUTAR = F_KURUS(NEW.GENEL_TUTAR - NEW.ARA_TUTAR);
        NEW.ISKONTO_TUTAR = F_KURUS(Q * P * D / (1 + K));
        NEW.FATURA_TUTAR = F_KURUS(NEW.ARA_TUTAR + NEW.ISKONTO_TUTAR);
        /* The net price an invoice prints: its amount over the quantity, so that the printed
           price times the quantity is the printed amount to the kuruş. */
        NEW.FATURA_FIYAT = IIF(Q <> 0, NEW.FATURA_TUTAR / Q, P / (1 + K));
    END
    ELSE
    BEGIN
        NEW.FATURA_FIYAT = P;
        NEW.FATURA_TUTAR = F_KURUS(Q * P);
        NEW.TUTAR = NEW.FATURA_TUTAR;
        NEW.ISKONTO_TUTAR = F_KURUS(NEW.FATURA_TUTAR * D);
        NEW.ARA_TUTAR = F_KURUS(NEW.FATURA_TUTAR - NEW.ISKONTO_TUTAR);
        NEW.KDV_TUTAR = F_KURUS(NEW.ARA_TUTAR * K);
        NEW.GENEL_TUTAR = F_KURUS(NEW.ARA_TUTAR + NEW.KDV_TUTAR);
    END

    /* Cost and profit of what goes out. A sale keeps the unit cost of the moment it was
       written; it is taken again only when the line moves to another stock. */
    IF (NEW.TURU_ID IN (3, 4, 5) AND NEW.BIRIM_MALIYET IS NULL) THEN
        NEW.BIRIM_MALIYET = S_MALIYET;
    IF (NEW.TURU_ID IN (3, 5)) THEN
    BEGIN
        IF (INSERTING OR NEW.ALIS_FIYATI IS NULL OR NEW.STOK_ID IS DISTINCT FROM OLD.STOK_ID) THEN
            NEW.ALIS_FIYATI = COALESCE(S_MALIYET, 0);
        NEW.KAR = F_KURUS(NEW.ARA_TUTAR - Q * NEW.ALIS_FIYATI);
    END
END^

/* Adds (SIGN 1) or takes away (SIGN -1) one line's share of its stock's running sums, as a row
   of its own, and notes the stock for the next fold. A row this transaction has written itself
   (the row of a card made in it, an earlier line's row, a fold's) is seen by no other
   transaction before the commit, so the share goes into that row instead and leaves nothing to
   fold; its newest prices are kept with it, as a fold keeps them. Cancelled lines have no share;
   a stock being deleted takes its rows with it. */
CREATE PROCEDURE P_STOK_TOPLAM_EKLE (
    STOK_ID INTEGER, SIGN_ INTEGER, TURU_ID INTEGER, REC_ID INTEGER,
    GIREN DOUBLE PRECISION, CIKAN DOUBLE PRECISION, ARA_TUTAR DOUBLE PRECISION)
AS
DECLARE G DOUBLE PRECISION;
DECLARE COST_LINE SMALLINT;
BEGIN
    IF (STOK_ID IS NULL OR REC_ID IS DISTINCT FROM 1) THEN
        EXIT;
    IF (NOT EXISTS(SELECT 1 FROM X_STOK_KART WHERE STOK_ID = :STOK_ID)) THEN
        EXIT;
    G = SIGN_ * COALESCE(GIREN, 0);
    COST_LINE = IIF(TURU_ID IN (1, 6), 1, 0);
    UPDATE X_STOK_TOPLAM X
       SET X.GIREN = X.GIREN + :G, X.CIKAN = X.CIKAN + :SIGN_ * COALESCE(:CIKAN, 0),
           X.DEVIR = X.DEVIR + IIF(:TURU_ID = 6, :G, 0),
           X.MALIYET_MIKTAR = X.MALIYET_MIKTAR + IIF(:COST_LINE = 1, :G, 0),
           X.MALIYET_TUTAR = X.MALIYET_TUTAR + IIF(:COST_LINE = 1, :SIGN_ * COALESCE(:ARA_TUTAR, 0), 0),
           X.SON_ALIS = IIF(:TURU_ID = 1, F_STOK_SON_ALIS(:STOK_ID), X.SON_ALIS),
           X.SON_SATIS = IIF(:TURU_ID IN (3, 5), F_STOK_SON_SATIS(:STOK_ID), X.SON_SATIS)
     WHERE X.STOK_ID = :STOK_ID AND X.RDB$RECORD_VERSION = CURRENT_TRANSACTION
      ROWS 1;
    IF (ROW_COUNT > 0) THEN
        EXIT;
    INSERT INTO X_STOK_TOPLAM (STOK_ID, GIREN, CIKAN, DEVIR, MALIYET_MIKTAR, MALIYET_TUTAR)
    VALUES (:STOK_ID, :G, :SIGN_ * COALESCE(:CIKAN, 0), IIF(:TURU_ID = 6, :G, 0),
            IIF(:COST_LINE = 1, :G, 0), IIF(:COST_LINE = 1, :SIGN_ * COALESCE(:ARA_TUTAR, 0), 0));
    /* The list is the connection's, shared by its transactions: a card's own transaction may
       meet the note that the document's transaction has made and not yet committed. That note
       serves for both. */
    IF (NOT EXISTS(SELECT 1 FROM X_STOK_DEGISEN WHERE STOK_ID = :STOK_ID)) THEN
    BEGIN
        INSERT INTO X_STOK_DEGISEN (STOK_ID) VALUES (:STOK_ID);
        WHEN GDSCODE UNIQUE_KEY_VIOLATION, GDSCODE NO_DUP, GDSCODE LOCK_CONFLICT, GDSCODE UPDATE_CONFLICT,
             GDSCODE DEADLOCK DO
            EXIT;
    END
END^

/* Replaces the running sums of one stock by their sum, as one row: every row it deletes is
   summed by the same cursor, so a row another transaction commits meanwhile is left as a row of
   its own. No handler here: any failure fails the one statement that runs this procedure, which
   the engine then undoes whole, so no row of the stock is ever lost. */
CREATE PROCEDURE P_STOK_TOPLAM_KATLA_YAP (STOK_ID INTEGER)
AS
DECLARE N INTEGER = 0;
DECLARE G DOUBLE PRECISION = 0;
DECLARE C DOUBLE PRECISION = 0;
DECLARE D DOUBLE PRECISION = 0;
DECLARE MM DOUBLE PRECISION = 0;
DECLARE MT DOUBLE PRECISION = 0;
DECLARE XG DOUBLE PRECISION;
DECLARE XC DOUBLE PRECISION;
DECLARE XD DOUBLE PRECISION;
DECLARE XMM DOUBLE PRECISION;
DECLARE XMT DOUBLE PRECISION;
DECLARE K INTEGER = 0;
DECLARE XK INTEGER;
BEGIN
    /* Held by another connection's fold until it commits: that one fails at once here. */
    UPDATE OR INSERT INTO X_STOK_KATLAMA (STOK_ID) VALUES (:STOK_ID) MATCHING (STOK_ID);
    FOR SELECT X.GIREN, X.CIKAN, X.DEVIR, X.MALIYET_MIKTAR, X.MALIYET_TUTAR, X.KART
          FROM X_STOK_TOPLAM X WHERE X.STOK_ID = :STOK_ID
          INTO :XG, :XC, :XD, :XMM, :XMT, :XK
          AS CURSOR R
    DO
    BEGIN
        G = G + XG; C = C + XC; D = D + XD; MM = MM + XMM; MT = MT + XMT; K = K + XK;
        N = N + 1;
        DELETE FROM X_STOK_TOPLAM WHERE CURRENT OF R;
    END
    /* The prices from the lines this transaction sees, as the rows just folded were: a line
       written by another till since then has left a row of its own, so the prices here are
       not read until the next fold. */
    IF (N > 0) THEN
        INSERT INTO X_STOK_TOPLAM (STOK_ID, KART, GIREN, CIKAN, DEVIR, MALIYET_MIKTAR, MALIYET_TUTAR,
                                   SON_ALIS, SON_SATIS)
        VALUES (:STOK_ID, :K, F_TOZ(:G, 9), F_TOZ(:C, 9), F_TOZ(:D, 9), F_TOZ(:MM, 9), F_TOZ(:MT, 9),
                F_STOK_SON_ALIS(:STOK_ID), F_STOK_SON_SATIS(:STOK_ID));
END^

/* Folds the running sums of one stock into one row, in the caller's transaction: the rows it
   sees are the committed ones and its own, and the fold is kept or undone with the rest of its
   work, so a balance never changes by being folded. It never waits: when another transaction
   folds the same stock or holds one of its rows, the fold is undone whole and the stock left as
   it is, which is always right, only longer. Any other failure reaches the caller. A stock with
   one row or none is left untouched. */
CREATE PROCEDURE P_STOK_TOPLAM_KATLA_STOK (STOK_ID INTEGER)
AS
DECLARE N INTEGER;
BEGIN
    SELECT COUNT(*) FROM (SELECT FIRST 2 1 AS ONE FROM X_STOK_TOPLAM WHERE STOK_ID = :STOK_ID) INTO :N;
    IF (N < 2) THEN
        EXIT;
    BEGIN
        EXECUTE PROCEDURE P_STOK_TOPLAM_KATLA_YAP(:STOK_ID);
        /* The key violation is another transaction's first fold of the stock, whose new row in
           X_STOK_KATLAMA is not committed yet. */
        WHEN GDSCODE LOCK_CONFLICT, GDSCODE UPDATE_CONFLICT, GDSCODE DEADLOCK, GDSCODE UNIQUE_KEY_VIOLATION,
             GDSCODE NO_DUP DO
            N = 0;
    END
END^

/* Folds a stock's running sums, or every stock's when STOK_ID is null (maintenance), as
   P_STOK_TOPLAM_KATLA_STOK does. */
CREATE PROCEDURE P_STOK_TOPLAM_KATLA (STOK_ID INTEGER)
AS
DECLARE S INTEGER;
BEGIN
    IF (STOK_ID IS NOT NULL) THEN
        EXECUTE PROCEDURE P_STOK_TOPLAM_KATLA_STOK(:STOK_ID);
    ELSE
        FOR SELECT X.STOK_ID FROM X_STOK_TOPLAM X GROUP BY X.STOK_ID HAVING COUNT(*) > 1 INTO :S DO
            EXECUTE PROCEDURE P_STOK_TOPLAM_KATLA_STOK(:S);
END^

/* Folds the stocks this connection has written sums for since its last fold (X_STOK_DEGISEN),
   and forgets them. A stock left alone because another transaction held its rows is folded by
   whichever connection writes it next, or by a fold of every stock. */
CREATE PROCEDURE P_STOK_TOPLAM_KATLA_DEGISEN
AS
DECLARE S INTEGER;
BEGIN
    FOR SELECT STOK_ID FROM X_STOK_DEGISEN INTO :S DO
        EXECUTE PROCEDURE P_STOK_TOPLAM_KATLA_STOK(:S);
    DELETE FROM X_STOK_DEGISEN;
END^

/* Balances and newest prices follow every change of a line that moves stock, its cost or its price. */
CREATE TRIGGER T_STOK_HAREKET_AIUD FOR T_STOK_HAREKET ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0
AS
BEGIN
    IF (UPDATING) THEN
        IF (NEW.STOK_ID IS NOT DISTINCT FROM OLD.STOK_ID AND NEW.REC_ID IS NOT DISTINCT FROM OLD.REC_ID
            AND NEW.TURU_ID IS NOT DISTINCT FROM OLD.TURU_ID AND NEW.GIREN IS NOT DISTINCT FROM OLD.GIREN
            AND NEW.CIKAN IS NOT DISTINCT FROM OLD.CIKAN AND NEW.ARA_TUTAR IS NOT DISTINCT FROM OLD.ARA_TUTAR
            AND NEW.FIYAT IS NOT DISTINCT FROM OLD.FIYAT) THEN
            EXIT;
    IF (NOT INSERTING) THEN
        EXECUTE PROCEDURE P_STOK_TOPLAM_EKLE(OLD.STOK_ID, -1, OLD.TURU_ID, OLD.REC_ID,
                                              OLD.GIREN, OLD.CIKAN, OLD.ARA_TUTAR);
    IF (NOT DELETING) THEN
        EXECUTE PROCEDURE P_STOK_TOPLAM_EKLE(NEW.STOK_ID, 1, NEW.TURU_ID, NEW.REC_ID,
                                              NEW.GIREN, NEW.CIKAN, NEW.ARA_TUTAR);
END^

/* Makes every stock's running sums again from its lines, as a fold of every stock leaves them:
   one KART row per card with the shares P_STOK_TOPLAM_EKLE gives its active lines, and the
   newest prices. An upgrade that changes how the sums are kept runs it once, with no other
   connection attached. */
CREATE PROCEDURE P_STOK_TOPLAM_YENIDEN
AS
BEGIN
    DELETE FROM X_STOK_TOPLAM;
    DELETE FROM X_STOK_KATLAMA;
    INSERT INTO X_STOK_TOPLAM (STOK_ID, KART, GIREN, CIKAN, DEVIR, MALIYET_MIKTAR, MALIYET_TUTAR, SON_ALIS, SON_SATIS)
    SELECT K.STOK_ID, 1, ROUND(COALESCE(S.G, 0), 9), ROUND(COALESCE(S.C, 0), 9), ROUND(COALESCE(S.D, 0), 9),
           ROUND(COALESCE(S.MM, 0), 9), ROUND(COALESCE(S.MT, 0), 9),
           F_STOK_SON_ALIS(K.STOK_ID), F_STOK_SON_SATIS(K.STOK_ID)
      FROM X_STOK_KART K
      LEFT JOIN (SELECT H.STOK_ID, SUM(COALESCE(H.GIREN, 0)) AS G, SUM(COALESCE(H.CIKAN, 0)) AS C,
                        SUM(IIF(H.TURU_ID = 6, COALESCE(H.GIREN, 0), 0)) AS D,
                        SUM(IIF(H.TURU_ID IN (1, 6), COALESCE(H.GIREN, 0), 0)) AS MM,
                        SUM(IIF(H.TURU_ID IN (1, 6), COALESCE(H.ARA_TUTAR, 0), 0)) AS MT
                   FROM T_STOK_HAREKET H WHERE H.REC_ID = 1 AND H.STOK_ID IS NOT NULL
                  GROUP BY H.STOK_ID) S ON S.STOK_ID = K.STOK_ID;
END^

SET TERM ; ^

/* ---------------------------------------------------------------- seed rows */

INSERT INTO T_FIRMA (FRM_ID, FIRMA_ADI) VALUES (GEN_ID(T_FIRMA_FRM_ID_GEN, 1), 'FİRMAM');

INSERT INTO T_AYAR (ALIS_KDV_TF, SATIS_KDV_TF, PERAKENDE_KDV_TF,
                    N_STOK_GIRIS, M_STOK_GIRIS, N_STOK_CIKIS, M_STOK_CIKIS,
                    N_PERAKENDE, M_PERAKENDE, ISKONTO, M_STOK_KODU, N_STOK_KODU,
                    M_BARKOD, N_BARKOD, STOK_ARA, STOK_ARA_OPSIYON, FORMAT_MIKTAR, FORMAT_FIYAT,
                    SK_AFIYAT_OG, BIRIM, KDV, KULLANICI_HATIRLA, SAVE_KULLANICI_ADI, SAVE_KULLANICI_SIFRE)
VALUES ('True', 'True', 'True',
        0, NULL, 0, NULL,
        0, 'P-', 0, 'STK', 0,
        NULL, 0, 'Stok Adı', 'İçerir', '#,##0.###', '###,###,##0.00',
        NULL, 'ADET', 18, 'False', NULL, NULL);

/* The built-in user Admin; the password is 6194, kept only as its salted hash (replaced by an
   Argon2id one at the first login). It may open the cash drawer. */
INSERT INTO T_KULLANICI (ID, ADI, SIFRE, CEKMECE)
VALUES (GEN_ID(T_KULLANICI_ID_GEN, 1), 'Admin',
        'pbkdf2_sha256$120000$XYo8ceL5Swahx9Po8gtqlA==$OAycC3ESpoHnb59sxpVIWQWj2hzR+7KQgA3m6LqHKEA=', 1);

INSERT INTO P_STOK_BIRIM (BIRIM) VALUES ('ADET');
INSERT INTO P_STOK_BIRIM (BIRIM) VALUES ('KG');
INSERT INTO P_STOK_BIRIM (BIRIM) VALUES ('LT');
INSERT INTO P_STOK_BIRIM (BIRIM) VALUES ('MT');
INSERT INTO P_STOK_BIRIM (BIRIM) VALUES ('PAKET');
INSERT INTO P_STOK_BIRIM (BIRIM) VALUES ('KOLİ');

INSERT INTO P_STOK_GRUBU (GRUBU) VALUES ('GENEL');
