// The dialect against Oracle: each case an expression (or a whole statement) of the ERP's SQL
// and the result Oracle's SQL Language Reference documents for it under the session's settings
// (decimal comma, dates "DD/MM/YYYY", binary sort), with the reference's section. A new case
// goes in the table below, in its class.
//
// Results are written as the dataset gives them back: a text in quotes, a number with the
// decimal comma, a date as DATE dd/mm/yyyy [hh:nn:ss], NULL; several rows joined by "; ",
// their columns by "|"; "ERROR text" for a statement refused with a message holding text.
#include <gtest/gtest.h>

#include "platform/datetime.h"
#include "support/db_fixture.h"

namespace {

using kb::Variant;

// The rows the statements read: texts, numbers, whole numbers, dates and codes as text; and a
// supplier another program wrote straight into the database file with empty texts.
const char kRows[] =
    "CREATE TABLE KEMTO.KB_ORACLE (ID INTEGER PRIMARY KEY, TXT VARCHAR2(20), NUM NUMBER,"
    " INTEIRO NUMBER(10), DATA DATE, CODIGO VARCHAR2(10), VALOR_TEXTO VARCHAR2(10));"
    "INSERT INTO KEMTO.KB_ORACLE VALUES"
    " (1, 'a', 0.1, 1, '2024-01-31 00:00:00', '0501', '1,5'),"
    " (2, NULL, 0.2, NULL, NULL, '0502', '2'),"
    " (3, 'c', NULL, 3, '2024-03-15 10:30:00', '99', NULL);"
    "INSERT INTO KEMTO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, ENDERECO, NUMERO_ENDERECO, COMPLEMENTO)"
    " VALUES (9001, 'GRAVADO POR OUTRO PROGRAMA', 'RUA DA CONSOLACAO', '', 'SALA 1');"
    "UPDATE KEMTO_MAT.FORNECEDOR SET COMPLEMENTO = '' WHERE CODIGO_FORNECEDOR = 9001;"
    // Columns that declare their sizes: bytes (the default), characters, a CHAR, numbers.
    "CREATE TABLE KEMTO.KB_TAMANHO (ID INTEGER PRIMARY KEY, NOME VARCHAR2(5), LETRAS NVARCHAR2(3),"
    " SIGLA CHAR(3), DIGITO NUMBER(1), VALOR NUMBER(7,2), CENTENA NUMBER(5,-2), FRACAO NUMBER(4,5));"
    "INSERT INTO KEMTO.KB_TAMANHO (ID) VALUES (1);"
    // A key, a unique code and a name that must be given.
    "CREATE TABLE KEMTO.KB_CHAVE (ID NUMBER(5) PRIMARY KEY, CODIGO VARCHAR2(5) UNIQUE, NOME VARCHAR2(10) NOT NULL);"
    "INSERT INTO KEMTO.KB_CHAVE VALUES (1, 'A1', 'um')";

struct Case {
  // An expression (read FROM DUAL), a statement starting with SELECT or WITH, or one that
  // writes (INSERT, UPDATE) followed by "; " and the SELECT that reads what it wrote.
  const char* sql;
  const char* want;  // the result as written above
  const char* ref;   // the section of the SQL Language Reference
  Variant bind = Variant();  // the value of :P, when the statement has it
};

// clang-format off
const Case kCases[] = {
    // ---- || and NULL
    {"'a' || NULL", "'a'", "Concatenation Operator"},
    {"NULL || 'b'", "'b'", "Concatenation Operator"},
    {"NULL || NULL", "NULL", "Concatenation Operator"},
    {"'' || ''", "NULL", "Nulls"},
    {"'x' || 12", "'x12'", "Concatenation Operator; Implicit Data Conversion"},
    {"'x' || 0.5", "'x,5'", "Concatenation Operator; Implicit Data Conversion"},
    {"'n' || -0.25", "'n-,25'", "Implicit Data Conversion"},
    {"1 || 2", "'12'", "Concatenation Operator"},
    {"'d ' || DATE '2024-03-15'", "'d 15/03/2024'", "Implicit Data Conversion (NLS_DATE_FORMAT)"},
    {"'d ' || TO_DATE('15/03/2024 10:30', 'DD/MM/YYYY HH24:MI')", "'d 15/03/2024'", "Implicit Data Conversion (NLS_DATE_FORMAT)"},
    {"CONCAT('a', NULL)", "'a'", "CONCAT"},
    {"CONCAT(NULL, NULL)", "NULL", "CONCAT"},
    {"LENGTH('a' || NULL)", "1", "Concatenation Operator"},
    {"CASE WHEN 1 = 0 THEN 'a' ELSE '' END || 'b'", "'b'", "Concatenation Operator; Nulls"},
    {"SELECT TXT || '-' || NUM || '-' || INTEIRO FROM KEMTO.KB_ORACLE WHERE ID = 2", "'-,2-'", "Concatenation Operator"},
    {"SELECT TXT || NUM FROM KEMTO.KB_ORACLE WHERE ID = 3", "'c'", "Concatenation Operator"},
    {"SELECT :P || 'x' FROM DUAL", "',5x'", "Concatenation Operator; Implicit Data Conversion", Variant(0.5)},

    // ---- an empty text is NULL in every result
    {"TRIM('   ')", "NULL", "Nulls; TRIM"},
    {"LTRIM('xx', 'x')", "NULL", "Nulls; LTRIM"},
    {"RTRIM('  ')", "NULL", "Nulls; RTRIM"},
    {"TRIM(BOTH 'x' FROM 'xxx')", "NULL", "Nulls; TRIM"},
    {"SUBSTR('abc', 4)", "NULL", "Nulls; SUBSTR"},
    {"REPLACE('aa', 'a')", "NULL", "Nulls; REPLACE"},
    {"TRANSLATE('aa', 'xa', 'x')", "NULL", "Nulls; TRANSLATE"},
    {"LPAD('abc', 0)", "NULL", "LPAD"},
    {"UPPER('')", "NULL", "Nulls"},
    {"LENGTH('')", "NULL", "Nulls; LENGTH"},
    {"NVL('', 'vazio')", "'vazio'", "Nulls; NVL"},
    {"COALESCE(TRIM(' '), 'nulo')", "'nulo'", "Nulls; COALESCE"},
    {"CASE WHEN '' IS NULL THEN 'sim' ELSE 'não' END", "'sim'", "Nulls in Conditions"},
    {"DECODE(TRIM(' '), NULL, 'nulo', 'outro')", "'nulo'", "DECODE"},
    // A row another program stored with '' holds NULL (Oracle cannot store an empty text).
    {"SELECT COUNT(*) FROM KEMTO_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 9001 AND NUMERO_ENDERECO IS NULL AND COMPLEMENTO IS NULL",
     "1", "Nulls (a character value of length zero is null)"},
    {"SELECT ENDERECO || CASE WHEN NUMERO_ENDERECO IS NOT NULL THEN ', ' || NUMERO_ENDERECO ELSE '' END FROM KEMTO_MAT.FORNECEDOR"
     " WHERE CODIGO_FORNECEDOR = 9001", "'RUA DA CONSOLACAO'", "Nulls; Concatenation Operator"},
    {"SELECT NVL(NUMERO_ENDERECO, 'S/N') || '|' || COMPLEMENTO FROM KEMTO_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 9001", "'S/N|'",
     "Nulls; NVL"},
    {"SELECT COUNT(*) FROM KEMTO_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 9001 AND NOT (NUMERO_ENDERECO = 'x')", "0",
     "Nulls in Conditions"},
    {"SELECT LENGTH(COMPLEMENTO) FROM KEMTO_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 9001", "NULL", "Nulls; LENGTH"},

    // ---- numbers as text: the decimal comma
    {"TO_CHAR(0.5)", "',5'", "TO_CHAR (number)"},
    {"TO_CHAR(-0.5)", "'-,5'", "TO_CHAR (number)"},
    {"TO_CHAR(1234.5)", "'1234,5'", "TO_CHAR (number)"},
    {"TO_CHAR(1.10)", "'1,1'", "TO_CHAR (number)"},
    {"TO_CHAR(100)", "'100'", "TO_CHAR (number)"},
    {"TO_CHAR(1/4)", "',25'", "TO_CHAR (number)"},
    {"TO_CHAR(1e20)", "'100000000000000000000'", "TO_CHAR (number)"},
    // Without a format a number is written as TM9 writes it: in fixed notation up to 64 characters
    // (its sign among them), in scientific notation past them.
    {"TO_CHAR(1e40)", "'10000000000000000000000000000000000000000'", "TO_CHAR (number); Number Format Models (TM)"},
    {"TO_CHAR(1e63)", "'1000000000000000000000000000000000000000000000000000000000000000'", "TO_CHAR (number); Number Format Models (TM: up to 64 characters)"},
    {"TO_CHAR(1e64)", "'1E+64'", "TO_CHAR (number); Number Format Models (TM: past 64 characters)"},
    {"TO_CHAR(-1e63)", "'-1E+63'", "TO_CHAR (number); Number Format Models (TM: past 64 characters)"},
    {"TO_CHAR(1e-63)", "',000000000000000000000000000000000000000000000000000000000000001'", "TO_CHAR (number); Number Format Models (TM: up to 64 characters)"},
    {"TO_CHAR(1e-64)", "'1E-64'", "TO_CHAR (number); Number Format Models (TM: past 64 characters)"},
    {"TO_CHAR(15e69)", "'1,5E+70'", "TO_CHAR (number); Number Format Models (TM: past 64 characters)"},
    {"SUBSTR(1/3000, 1, 6)", "',00033'", "SUBSTR; Implicit Data Conversion"},
    {"LENGTH(1e40 || 'x')", "42", "Concatenation Operator; Implicit Data Conversion"},
    {"CAST(1e-50 AS VARCHAR2(60))", "',00000000000000000000000000000000000000000000000001'", "CAST; Implicit Data Conversion"},
    {"LENGTH(0.5)", "2", "LENGTH; Implicit Data Conversion"},
    {"SUBSTR(12.5, 3)", "',5'", "SUBSTR; Implicit Data Conversion"},
    {"LPAD(1.5, 5, '*')", "'**1,5'", "LPAD; Implicit Data Conversion"},
    {"UPPER(2.5)", "'2,5'", "Implicit Data Conversion"},
    {"INSTR(10.25, ',')", "3", "INSTR; Implicit Data Conversion"},
    {"REPLACE(1.5, ',', '.')", "'1.5'", "REPLACE; Implicit Data Conversion"},

    // ---- number format models
    {"TO_CHAR(1234.567, '9999.99')", "' 1234.57'", "Number Format Models"},
    {"TO_CHAR(1234.567, '9G999D99')", "' 1.234,57'", "Number Format Models (G, D: NLS_NUMERIC_CHARACTERS)"},
    {"TO_CHAR(1234.567, 'FM9G999D99')", "'1.234,57'", "Format Model Modifiers (FM)"},
    {"TO_CHAR(-1234.567, '9G999D99')", "'-1.234,57'", "Number Format Models"},
    {"TO_CHAR(1234.5, '9,999.99')", "' 1,234.50'", "Number Format Models (comma, period)"},
    {"TO_CHAR(1234567.891, 'FM999G999G990D00')", "'1.234.567,89'", "Number Format Models"},
    {"TO_CHAR(0.5, '990D00')", "'   0,50'", "Number Format Models (0)"},
    {"TO_CHAR(0.5, '999D99')", "'    ,50'", "Number Format Models (9)"},
    {"TO_CHAR(5, '000')", "' 005'", "Number Format Models (0)"},
    {"TO_CHAR(0, '999')", "'   0'", "Number Format Models"},
    {"TO_CHAR(-5, '999')", "'  -5'", "Number Format Models"},
    {"TO_CHAR(1234, '99')", "'###'", "Number Format Models"},
    {"TO_CHAR(12, 'S99')", "'+12'", "Number Format Models (S)"},
    {"TO_CHAR(-12, '99S')", "'12-'", "Number Format Models (S)"},
    {"TO_CHAR(-12, '99MI')", "'12-'", "Number Format Models (MI)"},
    {"TO_CHAR(12, '99MI')", "'12 '", "Number Format Models (MI)"},
    {"TO_CHAR(-12, '99PR')", "'<12>'", "Number Format Models (PR)"},
    {"TO_CHAR(255, 'XX')", "' FF'", "Number Format Models (X: one leading blank without 0 or FM)"},
    {"TO_CHAR(255, 'FMxx')", "'ff'", "Number Format Models (x: lowercase)"},
    {"TO_CHAR(255, 'xxxx')", "'   ff'", "Number Format Models (X)"},
    {"TO_CHAR(255, '0XXX')", "'00FF'", "Number Format Models (X after 0: leading zeros)"},
    {"TO_CHAR(256, 'XX')", "'###'", "Number Format Models (X)"},
    {"TO_CHAR(1234.5, 'FML9G999D99')", "'R$1.234,5'", "Number Format Models (L: NLS_CURRENCY); FM"},
    {"TO_CHAR(1234.5, 'FML9G999D00')", "'R$1.234,50'", "Number Format Models (L: NLS_CURRENCY); FM"},
    {"TO_CHAR(12.3, 'TM')", "'12,3'", "Number Format Models (TM)"},
    {"TO_CHAR(1e40, 'TM')", "'10000000000000000000000000000000000000000'", "Number Format Models (TM)"},
    {"SUBSTR(TO_CHAR(1/3000, 'TM9'), 1, 6)", "',00033'", "Number Format Models (TM9)"},
    {"TO_CHAR(1e64, 'TM9')", "'1E+64'", "Number Format Models (TM9: past 64 characters)"},
    {"TO_CHAR(1, 'TME')", "'1E+00'", "Number Format Models (TME: scientific notation)"},
    {"TO_CHAR(123, 'TME')", "'1,23E+02'", "Number Format Models (TME; D: NLS_NUMERIC_CHARACTERS)"},
    {"TO_CHAR(-0.000125, 'tme')", "'-1,25E-04'", "Number Format Models (TME: case insensitive)"},
    {"TO_CHAR(0, 'TME')", "'0E+00'", "Number Format Models (TME)"},
    {"TO_CHAR(1e100, 'TME')", "'1E+100'", "Number Format Models (TME)"},
    {"TO_CHAR(1234, 'TM9e')", "ERROR ORA-01481", "Number Format Models (TM: one 9 or one E after it)"},
    {"TO_CHAR(2.675, 'FM0D00')", "'2,68'", "Number Format Models; NUMBER Data Type"},
    {"TO_CHAR(1.005, 'FM0D00')", "'1,01'", "Number Format Models; NUMBER Data Type"},
    {"TO_CHAR(12, '99V9')", "' 120'", "Number Format Models (V)"},
    {"TO_CHAR(1.234, '9V99')", "' 123'", "Number Format Models (V: rounded)"},
    {"TO_CHAR(-1.5, 'FM99V9')", "'-15'", "Number Format Models (V); FM"},
    {"TO_CHAR(123, '99V9')", "'#####'", "Number Format Models (V)"},
    {"TO_CHAR(123.456, '9.9EEEE')", "'  1.2E+02'", "Format Models: Results of Number Conversions (EEEE)"},
    {"TO_CHAR(1E+123, '9.9EEEE')", "' 1.0E+123'", "Format Models: Results of Number Conversions (EEEE)"},
    {"TO_CHAR(123.456, 'FM9.9EEEE')", "'1.2E+02'", "Format Models: Results of Number Conversions (EEEE)"},
    {"TO_CHAR(-0.000125, '9D99EEEE')", "' -1,25E-04'", "Number Format Models (EEEE, D)"},
    {"TO_CHAR(9.96, '9.9EEEE')", "'  1.0E+01'", "Number Format Models (EEEE: rounded)"},
    {"TO_CHAR(0, '9.9EEEE')", "'  0.0E+00'", "Number Format Models (EEEE)"},
    {"TO_CHAR(12345, '99.9EEEE')", "ERROR forma não suportada: EEEE", "Number Format Models (EEEE: other models not taken here)"},
    {"TO_CHAR(1994, 'RN')", "'        MCMXCIV'", "Number Format Models (RN: 15 characters)"},
    {"TO_CHAR(1994, 'FMrn')", "'mcmxciv'", "Number Format Models (rn: lowercase); FM"},
    {"TO_CHAR(4000, 'RN')", "'###############'", "Number Format Models (RN: 1 to 3999)"},

    // ---- TO_NUMBER, with and without a format
    {"TO_NUMBER('12,5')", "12,5", "TO_NUMBER; NLS_NUMERIC_CHARACTERS"},
    {"TO_NUMBER(' 7 ')", "7", "TO_NUMBER"},
    {"TO_NUMBER('1E3')", "1000", "TO_NUMBER"},
    {"TO_NUMBER('12.5')", "ERROR ORA-01722", "TO_NUMBER"},
    {"TO_NUMBER('abc')", "ERROR ORA-01722", "TO_NUMBER"},
    {"TO_NUMBER('1.234,56', '9G999D99')", "1234,56", "TO_NUMBER; Number Format Models"},
    {"TO_NUMBER('1,234.56', '9,999.99')", "1234,56", "TO_NUMBER; Number Format Models"},
    {"TO_NUMBER('-12', 'S99')", "-12", "TO_NUMBER; Number Format Models"},
    {"TO_NUMBER('12-', '99MI')", "-12", "TO_NUMBER; Number Format Models"},
    {"TO_NUMBER('R$10,00', 'L99D99')", "10", "TO_NUMBER; Number Format Models"},
    {"TO_NUMBER('FF', 'XX')", "255", "TO_NUMBER; Number Format Models"},
    {"TO_NUMBER('12345', '999')", "ERROR ORA-01722", "TO_NUMBER"},

    // ---- ROUND, TRUNC and the other numeric functions
    {"ROUND(1234.5678, 2)", "1234,57", "ROUND (number)"},
    {"ROUND(1234.5678, -2)", "1200", "ROUND (number)"},
    {"ROUND(1250, -2)", "1300", "ROUND (number)"},
    {"ROUND(-1250, -2)", "-1300", "ROUND (number)"},
    {"ROUND(15.193, -1)", "20", "ROUND (number)"},
    {"ROUND(2.5)", "3", "ROUND (number)"},
    {"ROUND(-2.5)", "-3", "ROUND (number)"},
    {"ROUND(2.675, 2)", "2,68", "ROUND (number); NUMBER Data Type"},
    {"ROUND(1.005, 2)", "1,01", "ROUND (number); NUMBER Data Type"},
    {"TRUNC(1234.5678, 2)", "1234,56", "TRUNC (number)"},
    {"TRUNC(1234.5678, -2)", "1200", "TRUNC (number)"},
    {"TRUNC(15.79, -1)", "10", "TRUNC (number)"},
    {"TRUNC(-1.99)", "-1", "TRUNC (number)"},
    {"TRUNC(12.789, 1)", "12,7", "TRUNC (number)"},
    {"FLOOR(-1.5)", "-2", "FLOOR"},
    {"CEIL(1.2)", "2", "CEIL"},
    {"SIGN(-3)", "-1", "SIGN"},
    {"ABS(-2.5)", "2,5", "ABS"},
    {"MOD(11, 4)", "3", "MOD"},
    {"MOD(-11, 4)", "-3", "MOD"},
    {"MOD(11, 0)", "11", "MOD"},
    {"MOD(5.5, 2)", "1,5", "MOD"},
    {"GREATEST(2, '10')", "10", "GREATEST"},
    {"GREATEST('2', 10)", "'2'", "GREATEST"},
    {"LEAST(1, 2, NULL)", "NULL", "LEAST"},
    {"GREATEST(DATE '2024-01-01', '31/12/2023')", "DATE 01/01/2024", "GREATEST (converted to the first's type)"},
    {"LEAST(DATE '2024-01-01', '31/12/2023')", "DATE 31/12/2023", "LEAST (converted to the first's type)"},
    {"GREATEST('31/12/2023', DATE '2024-01-01')", "'31/12/2023'", "GREATEST (compared as texts)"},
    {"GREATEST(1, 2.5) * 2", "5", "GREATEST"},
    {"GREATEST(1, DATE '2024-01-01')", "ERROR ORA-00932", "GREATEST; Data Type Comparison Rules"},

    // ---- division and exact decimal arithmetic
    {"7 / 2", "3,5", "Arithmetic Operators"},
    {"1 / 4", "0,25", "Arithmetic Operators"},
    {"5 / 0", "ERROR ORA-01476", "Arithmetic Operators"},
    {"2 * 3 - 1", "5", "Arithmetic Operators"},
    {"CASE WHEN 0.1 + 0.2 = 0.3 THEN 'igual' ELSE 'diferente' END", "'igual'", "NUMBER Data Type"},
    {"CASE WHEN 1 - 0.9 = 0.1 THEN 'igual' ELSE 'diferente' END", "'igual'", "NUMBER Data Type"},
    {"1.15 * 100", "115", "NUMBER Data Type"},
    {"CAST(1.15 * 100 AS INTEGER)", "115", "NUMBER Data Type; CAST"},
    {"0.1 * 3", "0,3", "NUMBER Data Type"},
    {"ROUND(3 * 0.35, 1)", "1,1", "NUMBER Data Type; ROUND (number)"},
    {"ROUND(1.005 * 1, 2)", "1,01", "NUMBER Data Type; ROUND (number)"},
    // A quotient of 38 digits that rounds up to one unit of the place kept.
    {"ROUND(0.26 / 30, 2)", "0,01", "ROUND (number); Arithmetic Operators"},
    {"ROUND(6 / 7)", "1", "ROUND (number)"},
    {"ROUND(-8 / 9)", "-1", "ROUND (number)"},
    {"ROUND(888 / 9, -2)", "100", "ROUND (number)"},
    {"-7 / 2", "-3,5", "Arithmetic Operators"},
    {"6 / 3", "2", "Arithmetic Operators"},
    {"-(0.1 + 0.2)", "-0,3", "Arithmetic Operators"},
    {"'1,5' + 1", "2,5", "Implicit Data Conversion"},
    {"SELECT CASE WHEN SUM(NUM) = 0.3 THEN 'igual' ELSE 'diferente' END FROM KEMTO.KB_ORACLE", "'igual'", "SUM; NUMBER Data Type"},
    {"SELECT SUM(VALOR_TEXTO) FROM KEMTO.KB_ORACLE", "3,5", "SUM; Implicit Data Conversion"},
    {"SELECT AVG(NUM) FROM KEMTO.KB_ORACLE", "0,15", "AVG"},
    {"SELECT SUM(NUM) OVER (ORDER BY ID) FROM KEMTO.KB_ORACLE ORDER BY ID", "0,1; 0,3; 0,3", "SUM (analytic)"},

    // ---- comparisons: a text with a number as numbers, with a date as dates
    {"SELECT COUNT(*) FROM KEMTO.KB_ORACLE WHERE CODIGO = 501", "1", "Data Type Comparison Rules"},
    {"SELECT COUNT(*) FROM KEMTO.KB_ORACLE WHERE CODIGO = 99", "1", "Data Type Comparison Rules"},
    {"SELECT COUNT(*) FROM KEMTO.KB_ORACLE WHERE NUM = '0,1'", "1", "Data Type Comparison Rules"},
    {"SELECT COUNT(*) FROM KEMTO.KB_ORACLE WHERE TXT = 5", "ERROR ORA-01722", "Data Type Comparison Rules"},
    {"CASE WHEN '1' IN (1, 2) THEN 'sim' ELSE 'não' END", "'sim'", "Data Type Comparison Rules"},
    {"CASE WHEN '10' > 9 THEN 'número' ELSE 'texto' END", "'número'", "Data Type Comparison Rules"},
    {"CASE WHEN ' 5' = 5 THEN 'sim' ELSE 'não' END", "'sim'", "Data Type Comparison Rules"},
    {"CASE WHEN '1,5' = 1.5 THEN 'sim' ELSE 'não' END", "'sim'", "Data Type Comparison Rules"},
    {"CASE WHEN 'a ' = 'a' THEN 'iguais' ELSE 'diferentes' END", "'iguais'", "Blank-Padded and Nonpadded Comparison Semantics"},
    {"SELECT COUNT(*) FROM KEMTO.KB_ORACLE WHERE TXT = 'a '", "0", "Blank-Padded and Nonpadded Comparison Semantics"},
    {"CASE WHEN CAST('a' AS CHAR(3)) = 'a' THEN 'iguais' ELSE 'diferentes' END", "'iguais'", "Blank-Padded and Nonpadded Comparison Semantics"},
    {"CASE WHEN 'a' || ' ' = 'a' THEN 'iguais' ELSE 'diferentes' END", "'iguais'", "Blank-Padded and Nonpadded Comparison Semantics; Concatenation Operator"},
    {"CASE WHEN UPPER(CAST('a' AS CHAR(3))) <> 'A' THEN 'diferentes' ELSE 'iguais' END", "'iguais'", "Blank-Padded and Nonpadded Comparison Semantics; UPPER"},
    {"CASE WHEN 'a' > 'a\t' THEN 'maior' ELSE 'menor' END", "'maior'", "Blank-Padded and Nonpadded Comparison Semantics (the shorter padded with blanks)"},
    {"CASE WHEN 'a' || CHR(9) > 'a' THEN 'maior' ELSE 'menor' END", "'maior'", "Blank-Padded and Nonpadded Comparison Semantics (CHR: VARCHAR2)"},
    {"CASE WHEN CAST('b' AS CHAR(3)) BETWEEN 'a' AND 'b' THEN 'sim' ELSE 'não' END", "'sim'", "Blank-Padded and Nonpadded Comparison Semantics"},
    {"CASE WHEN CAST('b' AS CHAR(3)) IN ('a', 'b') THEN 'sim' ELSE 'não' END", "'sim'", "Blank-Padded and Nonpadded Comparison Semantics"},
    {"CASE CAST('b' AS CHAR(3)) WHEN 'a' THEN 'a' WHEN 'b' THEN 'b' END", "'b'", "Simple CASE; Blank-Padded and Nonpadded Comparison Semantics"},
    {"CASE 'b ' WHEN 'b' THEN 'sim' ELSE 'não' END", "'sim'", "Simple CASE; Blank-Padded and Nonpadded Comparison Semantics"},
    {"SELECT COUNT(*) FROM KEMTO.KB_ORACLE WHERE TXT || ' ' = 'a'", "0", "Blank-Padded and Nonpadded Comparison Semantics (VARCHAR2)"},
    {"SELECT COUNT(*) FROM KEMTO.KB_ORACLE WHERE CAST(TXT AS CHAR(5)) = 'a'", "1", "Blank-Padded and Nonpadded Comparison Semantics; CAST"},
    {"CASE WHEN CAST('c' AS CHAR(3)) IN ('a', NULL) THEN 'sim' WHEN CAST('c' AS CHAR(3)) NOT IN ('a', NULL) THEN 'não' ELSE 'nulo' END",
     "'nulo'", "IN Condition (a null in the list); Blank-Padded and Nonpadded Comparison Semantics"},
    {"CASE WHEN CAST('c' AS CHAR(3)) NOT BETWEEN 'a' AND 'b' THEN 'fora' ELSE 'dentro' END", "'fora'", "BETWEEN Condition; Blank-Padded and Nonpadded Comparison Semantics"},
    {"SELECT CASE CAST('a' AS CHAR(3)) WHEN 'b' THEN 1 WHEN TXT THEN 2 END FROM KEMTO.KB_ORACLE", "ERROR forma não suportada: CASE de um CHAR",
     "Simple CASE (a CHAR compared with CHAR and VARCHAR2 values: not taken here)"},
    // a CHAR keeps its kind out of a subquery, a WITH, a compound query and a table's column
    {"SELECT COUNT(*) N FROM (SELECT CAST('a' AS CHAR(3)) C FROM DUAL) WHERE C = 'a'", "1", "Blank-Padded and Nonpadded Comparison Semantics (a CHAR and a literal)"},
    {"WITH X AS (SELECT CAST('a' AS CHAR(3)) C FROM DUAL) SELECT COUNT(*) FROM X WHERE C = 'a'", "1", "Blank-Padded and Nonpadded Comparison Semantics; SELECT: subquery_factoring_clause"},
    {"SELECT COUNT(*) FROM (SELECT C FROM (SELECT CAST('a' AS CHAR(3)) C FROM DUAL)) WHERE C = 'a'", "1", "Blank-Padded and Nonpadded Comparison Semantics"},
    {"SELECT COUNT(*) FROM (SELECT CAST('a' AS CHAR(3)) C FROM DUAL UNION ALL SELECT CAST('b' AS CHAR(3)) FROM DUAL) WHERE C IN ('a', 'b')", "2", "Blank-Padded and Nonpadded Comparison Semantics; The UNION [ALL] Operators"},
    {"SELECT COUNT(*) FROM (SELECT CAST(TXT AS CHAR(5)) C FROM KEMTO.KB_ORACLE) WHERE C = 'a'", "1", "Blank-Padded and Nonpadded Comparison Semantics; CAST"},
    {"CASE WHEN (SELECT CAST('a' AS CHAR(3)) FROM DUAL) = 'a' THEN 'iguais' ELSE 'diferentes' END", "'iguais'", "Blank-Padded and Nonpadded Comparison Semantics; Scalar Subquery Expressions"},
    {"SELECT C || '|' FROM (SELECT CAST('a' AS CHAR(3)) C FROM DUAL)", "'a  |'", "CHAR Data Type (blank-padded)"},
    {"SELECT COUNT(*) FROM (SELECT CAST('a' AS CHAR(3)) C FROM DUAL), KEMTO.KB_ORACLE WHERE C = TXT", "0", "Blank-Padded and Nonpadded Comparison Semantics (a CHAR and a VARCHAR2: nonpadded)"},
    {"SELECT COUNT(*) FROM (SELECT CAST('a' AS CHAR(3)) || '' C FROM DUAL) WHERE C = 'a'", "1", "Concatenation Operator (CHAR || CHAR gives CHAR); Text Literals (CHAR)"},
    {"SELECT COUNT(*) FROM (SELECT CAST('a' AS CHAR(3)) || TXT C FROM KEMTO.KB_ORACLE WHERE ID = 2) WHERE C = 'a'", "0", "Concatenation Operator (a VARCHAR2 side gives VARCHAR2); Nonpadded Comparison Semantics"},
    {"UPDATE KEMTO.KB_TAMANHO SET SIGLA = 'a' WHERE ID = 1; SELECT COUNT(*) FROM KEMTO.KB_TAMANHO WHERE SIGLA = 'a'", "1", "Blank-Padded and Nonpadded Comparison Semantics (a CHAR column)"},
    {"SELECT COUNT(*) FROM (SELECT SIGLA S FROM KEMTO.KB_TAMANHO) WHERE S = 'a'", "1", "Blank-Padded and Nonpadded Comparison Semantics (a CHAR column)"},
    {"SELECT COUNT(*) FROM KEMTO.KB_ORACLE WHERE DATA = '31/01/2024'", "1", "Data Type Comparison Rules; Datetime Format Models"},
    {"SELECT COUNT(*) FROM KEMTO.KB_ORACLE WHERE DATA BETWEEN '01/01/2024' AND '31/01/2024'", "1", "Data Type Comparison Rules"},
    {"SELECT ID FROM KEMTO.KB_ORACLE WHERE DATA > '01/03/2024'", "3", "Data Type Comparison Rules"},
    {"CASE WHEN DATE '2024-01-31' < '01/02/2024' THEN 'antes' ELSE 'depois' END", "'antes'", "Data Type Comparison Rules"},
    {"CASE WHEN DATE '2024-01-31' = '2024-01-31' THEN 'sim' ELSE 'não' END", "ERROR ORA-01", "Datetime Format Models"},
    {"CASE WHEN DATE '2024-01-01' = 1 THEN 'sim' ELSE 'não' END", "ERROR ORA-00932", "Data Type Comparison Rules"},
    {"SELECT COUNT(*) FROM KEMTO.KB_ORACLE WHERE NUM = :P", "1", "Data Type Comparison Rules", Variant("0,1")},
    {"SELECT COUNT(*) FROM KEMTO.KB_ORACLE WHERE DATA = :P", "1", "Data Type Comparison Rules", Variant("31/01/2024")},
    {"SELECT COUNT(*) FROM KEMTO.KB_ORACLE WHERE INTEIRO = :P", "ERROR ORA-01722", "Data Type Comparison Rules", Variant("abc")},
    {"SELECT COUNT(*) FROM KEMTO.KB_ORACLE WHERE CODIGO = :P", "1", "Data Type Comparison Rules", Variant("0501")},
    // Oracle would compare TO_NUMBER(CODIGO) with the number: refused rather than compared as texts.
    {"SELECT COUNT(*) FROM KEMTO.KB_ORACLE WHERE CODIGO = :P", "ERROR forma não suportada", "Data Type Comparison Rules", Variant(501.0)},

    // ---- DECODE
    {"DECODE(2, 1, 'um', 2, 'dois', 'outro')", "'dois'", "DECODE"},
    {"DECODE(9, 1, 'um', 'outro')", "'outro'", "DECODE"},
    {"DECODE(3, 1, 'um')", "NULL", "DECODE"},
    {"DECODE(NULL, NULL, 'nulo', 'outro')", "'nulo'", "DECODE"},
    {"DECODE('1', 1, 'um', 'outro')", "'um'", "DECODE"},
    {"DECODE(1, '1', 'um', 'outro')", "'um'", "DECODE"},
    {"DECODE(1.5, '1,5', 'sim', 'não')", "'sim'", "DECODE"},
    {"DECODE(1.5, '1.5', 'sim', 'não')", "'não'", "DECODE"},
    {"DECODE('x', 1, 'um', 'outro')", "ERROR ORA-01722", "DECODE"},
    {"DECODE(1, 1, 10, 'x')", "10", "DECODE"},
    {"DECODE(3, 1, 10, 'x')", "ERROR ORA-01722", "DECODE"},
    {"DECODE(2, 1, 'a', 2, 3)", "'3'", "DECODE"},
    {"DECODE(DATE '2024-01-05', '05/01/2024', 'y', 'n')", "'y'", "DECODE (expr in the type of the first search)"},
    {"DECODE('05/01/2024', DATE '2024-01-05', 'y', 'n')", "'y'", "DECODE (expr in the type of the first search)"},
    {"DECODE(1, 1, 'um', 1/0, 'x')", "'um'", "DECODE (short-circuit evaluation)"},
    {"DECODE(2, 1, 1/0, 5)", "5", "DECODE (only the result returned is evaluated)"},
    {"DECODE('a ', 'a', 'sim', 'não')", "'não'", "DECODE (nonpadded comparison semantics)"},
    {"DECODE(NULL, 1, 'um', NULL, 'nulo')", "'nulo'", "DECODE (two nulls are equivalent)"},
    {"SELECT DECODE(TXT, NULL, 'nulo', 'a', 'á', TXT) FROM KEMTO.KB_ORACLE ORDER BY ID", "'á'; 'nulo'; 'c'", "DECODE"},
    {"SELECT DECODE(NUM, 0.2, 'dois', NULL, 'nulo', 'outro') FROM KEMTO.KB_ORACLE ORDER BY ID", "'outro'; 'dois'; 'nulo'", "DECODE"},
    {"DECODE(1, 2, DATE '2024-01-05', '06/01/2024')", "DATE 06/01/2024", "DECODE (result in the type of the first result)"},
    {"TO_CHAR(DECODE(1, 2, DATE '2024-01-05', '06/01/2024'), 'DD.MM.YYYY')", "'06.01.2024'", "DECODE; TO_CHAR (datetime)"},
    {"DECODE(1, 2, DATE '2024-01-05', '06/01/2024') + 1", "DATE 07/01/2024", "DECODE; Datetime/Interval Arithmetic"},
    {"DECODE(1, 1, 2, DATE '2024-01-01')", "ERROR ORA-00932", "DECODE"},
    {"SELECT DECODE(ID, :P, 'um', 'outro') FROM KEMTO.KB_ORACLE WHERE ID < 3 ORDER BY ID", "'um'; 'outro'", "DECODE", Variant("1")},

    // ---- NVL and NVL2: the type of their first (NVL) or second (NVL2) value
    {"NVL2(NULL, 'tem', 1.5)", "'1,5'", "NVL2 (converted to the type of expr2)"},
    {"NVL2(NULL, 1, '2,5')", "2,5", "NVL2 (converted to the type of expr2)"},
    {"NVL2(NULL, 1, 'x')", "ERROR ORA-01722", "NVL2"},
    {"NVL2(0, 'tem', 1/0)", "'tem'", "NVL2"},
    {"SELECT NVL2(TXT, 'tem', 0) FROM KEMTO.KB_ORACLE ORDER BY ID", "'tem'; '0'; 'tem'", "NVL2"},
    {"SELECT TO_CHAR(NVL(DATA, '01/02/2024'), 'DD.MM.YYYY') FROM KEMTO.KB_ORACLE WHERE ID = 2", "'01.02.2024'", "NVL; TO_CHAR (datetime)"},
    {"SELECT NVL(DATA, '01/02/2024') + 1 FROM KEMTO.KB_ORACLE WHERE ID = 2", "DATE 02/02/2024", "NVL; Datetime/Interval Arithmetic"},
    {"SELECT NVL(INTEIRO, VALOR_TEXTO) FROM KEMTO.KB_ORACLE WHERE ID = 2", "2", "NVL (converted to the type of expr1)"},
    {"SELECT NVL(TXT, NUM) FROM KEMTO.KB_ORACLE WHERE ID = 2", "',2'", "NVL (converted to the type of expr1)"},
    {"NVL(DATE '2024-01-01', 1)", "ERROR ORA-00932", "NVL"},

    // ---- dates in arithmetic
    {"DATE '2024-01-31' + 1", "DATE 01/02/2024", "Datetime/Interval Arithmetic"},
    {"DATE '2024-03-01' - 1", "DATE 29/02/2024", "Datetime/Interval Arithmetic"},
    {"DATE '2024-03-15' + 0.5", "DATE 15/03/2024 12:00:00", "Datetime/Interval Arithmetic"},
    {"DATE '2024-03-15' + 1/24", "DATE 15/03/2024 01:00:00", "Datetime/Interval Arithmetic"},
    {"DATE '2024-03-15' + 1/86400", "DATE 15/03/2024 00:00:01", "Datetime/Interval Arithmetic"},
    {"DATE '2024-03-16' - 1/86400", "DATE 15/03/2024 23:59:59", "Datetime/Interval Arithmetic"},
    {"DATE '2024-03-15' - DATE '2024-03-01'", "14", "Datetime/Interval Arithmetic"},
    {"TO_DATE('15/03/2024 12:00', 'DD/MM/YYYY HH24:MI') - DATE '2024-03-15'", "0,5", "Datetime/Interval Arithmetic"},
    {"SYSDATE + 1", "DATE 16/03/2024 10:30:00", "SYSDATE; Datetime/Interval Arithmetic"},
    {"TRUNC(SYSDATE) - DATE '2024-03-01'", "14", "TRUNC (date); Datetime/Interval Arithmetic"},
    {"SELECT ID FROM KEMTO.KB_ORACLE WHERE DATA + 1 > SYSDATE", "3", "Datetime/Interval Arithmetic"},
    {"DATE '2024-01-01' + DATE '2024-01-02'", "ERROR ORA-00975", "Datetime/Interval Arithmetic"},
    {"1 - DATE '2024-01-01'", "ERROR ORA-00932", "Datetime/Interval Arithmetic"},
    {"ADD_MONTHS(DATE '2024-01-31', 1)", "DATE 29/02/2024", "ADD_MONTHS"},
    {"ADD_MONTHS(DATE '2024-02-29', 12)", "DATE 28/02/2025", "ADD_MONTHS"},
    {"ADD_MONTHS(DATE '2024-04-30', 1)", "DATE 31/05/2024", "ADD_MONTHS"},
    {"LAST_DAY(DATE '2023-02-10')", "DATE 28/02/2023", "LAST_DAY"},
    {"ADD_MONTHS('31/01/2024', 1)", "DATE 29/02/2024", "ADD_MONTHS; Implicit Data Conversion (NLS_DATE_FORMAT)"},
    {"LAST_DAY('10/02/2023')", "DATE 28/02/2023", "LAST_DAY; Implicit Data Conversion (NLS_DATE_FORMAT)"},
    {"MONTHS_BETWEEN('31/03/2024', DATE '2024-02-29')", "1", "MONTHS_BETWEEN; Implicit Data Conversion"},
    {"ADD_MONTHS('2024-01-31', 1)", "ERROR ORA-01", "ADD_MONTHS; Implicit Data Conversion (NLS_DATE_FORMAT)"},
    {"LAST_DAY('2023-02-10')", "ERROR ORA-01", "LAST_DAY; Implicit Data Conversion (NLS_DATE_FORMAT)"},
    {"ADD_MONTHS(1, 1)", "ERROR ORA-00932", "ADD_MONTHS"},
    {"MONTHS_BETWEEN(DATE '2024-03-31', DATE '2024-02-29')", "1", "MONTHS_BETWEEN"},
    {"MONTHS_BETWEEN(DATE '2024-03-15', DATE '2024-01-15')", "2", "MONTHS_BETWEEN"},
    {"MONTHS_BETWEEN(DATE '1995-02-02', DATE '1995-01-01')", "1,03225806451613", "MONTHS_BETWEEN"},
    {"EXTRACT(YEAR FROM DATE '2024-03-15')", "2024", "EXTRACT (datetime)"},
    {"EXTRACT(MONTH FROM DATE '2024-03-15')", "3", "EXTRACT (datetime)"},
    {"EXTRACT(DAY FROM DATE '2024-03-15')", "15", "EXTRACT (datetime)"},
    {"EXTRACT(HOUR FROM SYSDATE)", "ERROR ORA-30076", "EXTRACT (datetime)"},
    {"DATE '2024-02-30'", "ERROR ORA-01847", "Datetime Literals"},
    {"TRUNC(TO_DATE('15/03/2024 10:45:30', 'DD/MM/YYYY HH24:MI:SS'), 'HH24')", "DATE 15/03/2024 10:00:00", "ROUND and TRUNC Date Functions"},
    {"TRUNC(TO_DATE('15/03/2024 10:45:30', 'DD/MM/YYYY HH24:MI:SS'), 'MI')", "DATE 15/03/2024 10:45:00", "ROUND and TRUNC Date Functions"},
    {"TRUNC(SYSDATE)", "DATE 15/03/2024", "TRUNC (date)"},
    {"TRUNC(SYSDATE, 'MM')", "DATE 01/03/2024", "ROUND and TRUNC Date Functions"},
    {"TRUNC(SYSDATE, 'Q')", "DATE 01/01/2024", "ROUND and TRUNC Date Functions"},
    {"TRUNC(SYSDATE, 'YYYY')", "DATE 01/01/2024", "ROUND and TRUNC Date Functions"},
    {"TRUNC(SYSDATE, 'CC')", "DATE 01/01/2001", "ROUND and TRUNC Date Functions"},
    {"TRUNC(SYSDATE, 'DAY')", "DATE 10/03/2024", "ROUND and TRUNC Date Functions (NLS_TERRITORY)"},
    {"TRUNC(SYSDATE, 'IW')", "DATE 11/03/2024", "ROUND and TRUNC Date Functions"},
    {"TRUNC(SYSDATE, 'WW')", "DATE 11/03/2024", "ROUND and TRUNC Date Functions"},
    {"TRUNC(SYSDATE, 'W')", "DATE 15/03/2024", "ROUND and TRUNC Date Functions"},
    {"TRUNC(SYSDATE, 'XX')", "ERROR ORA-01899", "ROUND and TRUNC Date Functions"},
    {"ROUND(DATE '2024-07-01', 'YYYY')", "DATE 01/01/2025", "ROUND and TRUNC Date Functions"},
    {"ROUND(DATE '2024-06-30', 'YYYY')", "DATE 01/01/2024", "ROUND and TRUNC Date Functions"},
    {"ROUND(DATE '2024-02-16', 'Q')", "DATE 01/04/2024", "ROUND and TRUNC Date Functions"},
    {"ROUND(DATE '2024-03-16', 'MM')", "DATE 01/04/2024", "ROUND and TRUNC Date Functions"},
    {"ROUND(TO_DATE('15/03/2024 12:00', 'DD/MM/YYYY HH24:MI'))", "DATE 16/03/2024", "ROUND (date)"},

    // ---- date format models (TO_CHAR)
    {"TO_CHAR(SYSDATE)", "'15/03/2024'", "TO_CHAR (datetime); NLS_DATE_FORMAT"},
    {"TO_CHAR(TO_DATE('05/03/2024 14:07:09', 'DD/MM/YYYY HH24:MI:SS'), 'DD/MM/YYYY HH24:MI:SS')", "'05/03/2024 14:07:09'", "Datetime Format Models"},
    {"TO_CHAR(DATE '2024-03-05', 'D')", "'3'", "Datetime Format Models (D: NLS_TERRITORY)"},
    {"TO_CHAR(DATE '2024-03-05', 'DY')", "'TER'", "Datetime Format Models (NLS_DATE_LANGUAGE)"},
    {"TO_CHAR(DATE '2024-03-05', 'Dy')", "'Ter'", "Datetime Format Models (capitalization)"},
    {"TO_CHAR(DATE '2024-03-05', 'DAY')", "'TERÇA-FEIRA  '", "Datetime Format Models"},
    {"TO_CHAR(DATE '2024-03-05', 'FMDay')", "'Terça-feira'", "Format Model Modifiers (FM)"},
    {"TO_CHAR(DATE '2024-03-05', 'MON')", "'MAR'", "Datetime Format Models"},
    {"TO_CHAR(DATE '2024-03-05', 'Mon')", "'Mar'", "Datetime Format Models (capitalization)"},
    {"TO_CHAR(DATE '2024-03-05', 'MONTH')", "'MARÇO    '", "Datetime Format Models"},
    {"TO_CHAR(DATE '2024-03-05', 'FMmonth')", "'março'", "Format Model Modifiers (FM)"},
    {"TO_CHAR(DATE '2024-03-05', 'FMDD/MM/YYYY')", "'5/3/2024'", "Format Model Modifiers (FM)"},
    {"TO_CHAR(DATE '2024-03-05', 'RRRR RR YY YYY Y')", "'2024 24 24 024 4'", "Datetime Format Models"},
    {"TO_CHAR(DATE '2024-03-05', 'Y,YYY')", "'2,024'", "Datetime Format Models"},
    {"TO_CHAR(DATE '2024-03-05', 'SYYYY')", "' 2024'", "Datetime Format Models (SYYYY: a blank for AD)"},
    {"TO_CHAR(DATE '2024-03-05', 'SCC')", "' 21'", "Datetime Format Models (SCC)"},
    {"TO_CHAR(DATE '2024-03-05', 'FMSYYYY')", "ERROR forma não suportada: FM com o elemento SYYYY", "Datetime Format Models (not taken here)"},
    {"TO_CHAR(DATE '2024-03-05', 'YEAR')", "ERROR forma não suportada: o elemento YEAR", "Datetime Format Models (YEAR: the year spelled out; not taken here)"},
    {"TO_CHAR(DATE '2024-03-05', 'DDD')", "'065'", "Datetime Format Models"},
    {"TO_CHAR(DATE '2024-03-05', 'Q W WW IW CC')", "'1 1 10 10 21'", "Datetime Format Models"},
    {"TO_CHAR(DATE '2024-03-05', 'FMRM')", "'III'", "Datetime Format Models"},
    {"TO_CHAR(DATE '2000-01-01', 'J')", "'2451545'", "Datetime Format Models (J)"},
    {"TO_CHAR(TO_DATE('05/03/2024 14:07:09', 'DD/MM/YYYY HH24:MI:SS'), 'SSSSS')", "'50829'", "Datetime Format Models"},
    {"TO_CHAR(TO_DATE('05/03/2024 14:07:09', 'DD/MM/YYYY HH24:MI:SS'), 'HH HH12 HH24 AM A.M.')", "'02 02 14 PM P.M.'", "Datetime Format Models"},
    {"TO_CHAR(DATE '2024-03-05', '\"dia\" DD')", "'dia 05'", "Datetime Format Models (quoted text)"},
    {"TO_CHAR(DATE '2024-03-05', 'YYYYMMDD')", "'20240305'", "Datetime Format Models"},
    {"TO_CHAR(DATE '2024-03-05', 'DDTH')", "ERROR forma não suportada", "Datetime Format Element Suffixes (not taken here)"},
    {"TO_CHAR(DATE '2024-03-05', 'XYZ')", "ERROR ORA-01821", "Datetime Format Models"},

    // ---- TO_DATE
    {"TO_DATE('15/03/2024')", "DATE 15/03/2024", "TO_DATE; NLS_DATE_FORMAT"},
    {"TO_DATE('5/3/2024', 'DD/MM/YYYY')", "DATE 05/03/2024", "String-to-Date Conversion Rules"},
    {"TO_DATE('05-03-2024', 'DD/MM/YYYY')", "DATE 05/03/2024", "String-to-Date Conversion Rules"},
    {"TO_DATE('05/03/24', 'DD/MM/RR')", "DATE 05/03/2024", "The RR Datetime Format Element"},
    {"TO_DATE('05/03/99', 'DD/MM/RR')", "DATE 05/03/1999", "The RR Datetime Format Element"},
    {"TO_DATE('05/03/99', 'DD/MM/YY')", "DATE 05/03/2099", "Datetime Format Models (YY)"},
    {"TO_DATE('05-MAR-2024', 'DD-MON-YYYY')", "DATE 05/03/2024", "Datetime Format Models"},
    {"TO_DATE('05 março 2024', 'DD MONTH YYYY')", "DATE 05/03/2024", "Datetime Format Models"},
    {"TO_DATE('05/03/2024 02:30 PM', 'DD/MM/YYYY HH:MI AM')", "DATE 05/03/2024 14:30:00", "Datetime Format Models"},
    {"TO_DATE('2024', 'YYYY')", "DATE 01/03/2024", "TO_DATE (default date values)"},
    {"TO_DATE('10:30', 'HH24:MI')", "DATE 01/03/2024 10:30:00", "TO_DATE (default date values)"},
    {"TO_DATE('2451545', 'J')", "DATE 01/01/2000", "Datetime Format Models (J)"},
    {"TO_DATE('065 2024', 'DDD YYYY')", "DATE 05/03/2024", "Datetime Format Models (DDD)"},
    {"TO_DATE('15/03/2024 10:00', 'DD/MM/YYYY')", "ERROR ORA-01830", "TO_DATE"},
    {"TO_DATE('31/02/2024', 'DD/MM/YYYY')", "ERROR ORA-01839", "TO_DATE"},
    {"TO_DATE('32/01/2024')", "ERROR ORA-01847", "TO_DATE"},
    {"TO_DATE('15/13/2024')", "ERROR ORA-01843", "TO_DATE"},
    {"TO_DATE('2024-03-15 10:00:00')", "ERROR ORA-01", "TO_DATE; NLS_DATE_FORMAT"},
    {"TO_DATE('15/ JAN /2024', 'DD-MON-YYYY')", "DATE 15/01/2024", "Format Model Modifiers: Matching Character Data and Format Models (match)"},
    {"TO_DATE(' 15! JAN % /2024', 'DD-MON-YYYY')", "ERROR ORA-01861", "Format Model Modifiers: Matching Character Data and Format Models (error)"},
    {"TO_DATE('15!JAN!2024', 'DD-MON-YYYY')", "DATE 15/01/2024", "String-to-Date Conversion Rules (any non-alphanumeric character)"},

    // ---- ROWNUM: before ORDER BY and aggregates
    {"SELECT COUNT(*) FROM KEMTO.KB_ORACLE WHERE ROWNUM <= 2", "2", "ROWNUM Pseudocolumn"},
    {"SELECT MAX(ID) FROM KEMTO.KB_ORACLE WHERE ROWNUM < 3", "2", "ROWNUM Pseudocolumn"},
    {"SELECT ID FROM KEMTO.KB_ORACLE WHERE ROWNUM <= 2 ORDER BY ID DESC", "2; 1", "ROWNUM Pseudocolumn"},
    {"SELECT ID FROM KEMTO.KB_ORACLE WHERE ID > 1 AND ROWNUM = 1", "2", "ROWNUM Pseudocolumn"},
    {"SELECT ID FROM KEMTO.KB_ORACLE WHERE ROWNUM > 1", "", "ROWNUM Pseudocolumn"},
    {"SELECT ROWNUM, ID FROM KEMTO.KB_ORACLE WHERE ID > 1", "1|2; 2|3", "ROWNUM Pseudocolumn"},
    {"SELECT ID, ROWNUM N, ROWNUM FROM KEMTO.KB_ORACLE WHERE ROWNUM <= 2", "1|1|1; 2|2|2", "ROWNUM Pseudocolumn"},
    {"SELECT ROWNUM, ID FROM KEMTO.KB_ORACLE ORDER BY ID DESC", "3|3; 2|2; 1|1", "ROWNUM Pseudocolumn (before ORDER BY)"},
    {"SELECT ROWNUM, ID FROM KEMTO.KB_ORACLE WHERE ID <> 2 UNION ALL SELECT ROWNUM, ID FROM KEMTO.KB_ORACLE WHERE ID = 2",
     "1|1; 2|3; 1|2", "ROWNUM Pseudocolumn (each query of a compound)"},
    {"SELECT R, ID FROM (SELECT ROWNUM R, ID FROM KEMTO.KB_ORACLE) WHERE ID > 1", "2|2; 3|3", "ROWNUM Pseudocolumn (in a subquery)"},
    {"SELECT ROWNUM, (SELECT COUNT(*) FROM KEMTO.KB_ORACLE WHERE ROWNUM < 3) FROM KEMTO.KB_ORACLE WHERE ID = 3", "1|2",
     "ROWNUM Pseudocolumn"},
    {"SELECT ROWNUM + 10, ROWNUM FROM KEMTO.KB_ORACLE WHERE ID > 1", "11|1; 12|2", "ROWNUM Pseudocolumn (in an expression)"},
    {"SELECT ROWNUM, ID FROM KEMTO.KB_ORACLE WHERE ID = 4", "", "ROWNUM Pseudocolumn (no row)"},
    {"ROWNUM", "1", "ROWNUM Pseudocolumn"},
    {"SELECT COUNT(*) FROM (SELECT ID FROM KEMTO.KB_ORACLE ORDER BY ID DESC) WHERE ROWNUM <= 2", "2", "ROWNUM Pseudocolumn"},
    {"SELECT A.ID FROM KEMTO.KB_ORACLE A, KEMTO.KB_ORACLE B WHERE ROWNUM <= 1 ORDER BY 1", "ERROR forma não suportada", "ROWNUM Pseudocolumn (a join: not taken here)"},
    // An inner level's ROWNUM limit keeps that level's first rows as they are read; the ORDER BY
    // around it sorts those rows only.
    {"SELECT ID FROM (SELECT ID FROM KEMTO.KB_ORACLE WHERE ROWNUM <= 2) ORDER BY ID DESC", "2; 1", "ROWNUM Pseudocolumn (in a subquery)"},
    {"SELECT ID FROM (SELECT ID FROM KEMTO.KB_ORACLE WHERE ROWNUM <= 2) X ORDER BY 1 DESC", "2; 1", "ROWNUM Pseudocolumn (in a subquery)"},
    {"WITH X AS (SELECT ID FROM KEMTO.KB_ORACLE WHERE ROWNUM < 3) SELECT ID FROM X ORDER BY ID DESC", "2; 1", "ROWNUM Pseudocolumn; SELECT: subquery_factoring_clause"},
    {"SELECT ID FROM (SELECT ID FROM KEMTO.KB_ORACLE UNION ALL SELECT ID + 10 FROM KEMTO.KB_ORACLE) WHERE ROWNUM <= 4 ORDER BY ID DESC",
     "11; 3; 2; 1", "ROWNUM Pseudocolumn (before ORDER BY, over a compound query)"},
    {"SELECT ID FROM (SELECT ID FROM KEMTO.KB_ORACLE) X WHERE ROWNUM <= 2 ORDER BY ID DESC", "2; 1", "ROWNUM Pseudocolumn (before ORDER BY, over a subquery)"},
    {"SELECT ID FROM (SELECT ID FROM KEMTO.KB_ORACLE ORDER BY ID DESC) WHERE ROWNUM <= 2 ORDER BY ID", "2; 3", "ROWNUM Pseudocolumn (top-N query)"},
    {"SELECT COUNT(*) FROM (SELECT ID FROM KEMTO.KB_ORACLE WHERE ROWNUM <= 2) WHERE ID > 1", "1", "ROWNUM Pseudocolumn (in a subquery)"},

    // ---- outer joins written with (+)
    {"SELECT A.ID, B.ID FROM KEMTO.KB_ORACLE A, KEMTO.KB_ORACLE B WHERE A.ID + 1 = B.ID(+) ORDER BY 1", "1|2; 2|3; 3|NULL", "Joins: Outer Joins"},
    {"SELECT A.ID, B.ID FROM KEMTO.KB_ORACLE B, KEMTO.KB_ORACLE A WHERE B.ID (+) = A.ID + 1 ORDER BY 1", "1|2; 2|3; 3|NULL", "Joins: Outer Joins"},
    {"SELECT * FROM (SELECT ID BI FROM KEMTO.KB_ORACLE) B, (SELECT ID AI FROM KEMTO.KB_ORACLE) A WHERE A.AI = B.BI(+) + 1 ORDER BY A.AI",
     "NULL|1; 1|2; 2|3", "Joins: Outer Joins (an expression of a marked column; * in the FROM clause's order)"},
    {"SELECT A.ID, B.TXT FROM KEMTO.KB_ORACLE A, KEMTO.KB_ORACLE B WHERE A.ID = B.ID(+) AND B.TXT(+) = 'c' ORDER BY 1",
     "1|NULL; 2|NULL; 3|'c'", "Joins: Outer Joins (a condition with a constant)"},
    {"SELECT A.ID, B.TXT FROM KEMTO.KB_ORACLE A, KEMTO.KB_ORACLE B WHERE A.ID = B.ID(+) AND B.TXT = 'c' ORDER BY 1",
     "3|'c'", "Joins: Outer Joins (a condition without (+): the simple join's rows)"},
    {"SELECT A.ID, B.ID FROM KEMTO.KB_ORACLE A, KEMTO.KB_ORACLE B WHERE A.ID = B.ID(+) AND A.TXT = B.TXT(+) ORDER BY 1",
     "1|1; 2|NULL; 3|3", "Joins: Outer Joins (several join conditions)"},
    {"SELECT A.ID, B.ID, C.ID FROM KEMTO.KB_ORACLE C, KEMTO.KB_ORACLE B, KEMTO.KB_ORACLE A WHERE A.ID + 1 = B.ID(+) AND B.ID + 1 = C.ID(+) ORDER BY 1",
     "1|2|3; 2|3|NULL; 3|NULL|NULL", "Joins: Outer Joins (of more than two tables)"},
    {"SELECT A.ID, B.ID FROM KEMTO.KB_ORACLE A, KEMTO.KB_ORACLE B WHERE NVL(B.INTEIRO(+), 0) = A.ID - 1 ORDER BY 1",
     "1|2; 2|1; 3|NULL", "Joins: Outer Joins (an expression of a marked column)"},
    {"SELECT B.TXT FROM KEMTO.KB_ORACLE A, KEMTO.KB_ORACLE B WHERE A.ID + 1 = B.ID(+) ORDER BY 1", "'c'; NULL; NULL", "Joins: Outer Joins; SELECT: order_by_clause"},
    {"SELECT B.ID FROM KEMTO.KB_ORACLE A, KEMTO.KB_ORACLE B WHERE A.ID + 1 = B.ID(+) ORDER BY B.ID", "2; 3; NULL", "Joins: Outer Joins; SELECT: order_by_clause"},
    {"SELECT A.ID, DECODE(B.ID, NULL, 'sem', 'com') FROM KEMTO.KB_ORACLE A, KEMTO.KB_ORACLE B WHERE A.ID + 1 = B.ID(+) ORDER BY 1",
     "1|'com'; 2|'com'; 3|'sem'", "Joins: Outer Joins; DECODE"},
    {"SELECT A.ID FROM KEMTO.KB_ORACLE A, KEMTO.KB_ORACLE B WHERE A.ID = B.ID(+) OR A.ID = 1", "ERROR ORA-01719", "Joins: Outer Joins (restrictions)"},
    {"SELECT A.ID FROM KEMTO.KB_ORACLE A, KEMTO.KB_ORACLE B WHERE A.ID = B.ID(+) AND B.ID(+) IN (1, 2)", "ERROR ORA-01719", "Joins: Outer Joins (restrictions)"},
    {"SELECT A.ID FROM KEMTO.KB_ORACLE A, KEMTO.KB_ORACLE B WHERE A.ID(+) = B.ID(+)", "ERROR ORA-01468", "Joins: Outer Joins (restrictions)"},
    {"SELECT A.ID FROM KEMTO.KB_ORACLE A, KEMTO.KB_ORACLE B WHERE A.ID = B.ID(+) AND B.TXT = A.TXT(+)", "ERROR ORA-01416", "Joins: Outer Joins (restrictions)"},
    {"SELECT A.ID FROM KEMTO.KB_ORACLE A, KEMTO.KB_ORACLE B WHERE A.ID = B.ID(+) AND B.ID(+) = (SELECT MAX(ID) FROM KEMTO.KB_ORACLE)",
     "ERROR ORA-01799", "Joins: Outer Joins (restrictions)"},
    {"SELECT A.ID FROM KEMTO.KB_ORACLE A JOIN KEMTO.KB_ORACLE B ON A.ID = B.ID WHERE A.ID = B.ID(+)", "ERROR ORA-25156", "Joins: Outer Joins (restrictions)"},
    {"SELECT B.ID(+) FROM KEMTO.KB_ORACLE A, KEMTO.KB_ORACLE B WHERE A.ID = B.ID(+)", "ERROR ORA-30563", "Joins: Outer Joins (restrictions)"},
    {"SELECT A.ID FROM KEMTO.KB_ORACLE A, KEMTO.KB_ORACLE B WHERE (A.ID = B.ID(+) AND B.TXT(+) = 'c')", "ERROR forma não suportada: (+) numa condição entre parênteses", "Joins: Outer Joins (not taken here)"},
    {"SELECT ID FROM KEMTO.KB_ORACLE WHERE ID(+) = ID", "ERROR forma não suportada", "Joins: Outer Joins (restrictions: a table to itself)"},
    {"SELECT A.ID FROM KEMTO.KB_ORACLE A WHERE EXISTS (SELECT 1 FROM KEMTO.KB_ORACLE B WHERE B.ID(+) = A.ID)", "ERROR forma não suportada",
     "Joins: Outer Joins (restrictions: a table of the outer query)"},
    {"SELECT ID FROM KEMTO.KB_ORACLE WHERE ROWNUM <= 2 OR ID = 3", "ERROR forma não suportada: ROWNUM numa condição com OR", "ROWNUM Pseudocolumn (not taken here)"},

    // ---- aggregates of aggregates, ROWNUM in an aggregate
    {"SELECT TXT, COUNT(*) FROM KEMTO.KB_ORACLE", "ERROR ORA-00937: not a single-group group function", "Aggregate Functions; SELECT: group_by_clause (ORA-00937)"},
    {"SELECT COUNT(*), MAX(ID) + ID FROM KEMTO.KB_ORACLE", "ERROR ORA-00937", "Aggregate Functions (ORA-00937)"},
    {"SELECT TXT, NUM, COUNT(*) FROM KEMTO.KB_ORACLE GROUP BY TXT", "ERROR ORA-00979: not a GROUP BY expression", "SELECT: group_by_clause (ORA-00979)"},
    {"SELECT CODIGO FROM KEMTO.KB_ORACLE GROUP BY TXT", "ERROR ORA-00979", "SELECT: group_by_clause (ORA-00979)"},
    {"SELECT A.TXT FROM KEMTO.KB_ORACLE A, KEMTO.KB_ORACLE B GROUP BY B.TXT", "ERROR ORA-00979", "SELECT: group_by_clause (ORA-00979)"},
    {"SELECT TXT, COUNT(*) FROM KEMTO.KB_ORACLE GROUP BY TXT ORDER BY TXT", "'a'|1; 'c'|1; NULL|1", "SELECT: group_by_clause"},
    {"SELECT UPPER(TXT), COUNT(*) FROM KEMTO.KB_ORACLE GROUP BY UPPER(TXT) ORDER BY 1", "'A'|1; 'C'|1; NULL|1", "SELECT: group_by_clause (an expression)"},
    {"SELECT K.TXT, COUNT(*) FROM KEMTO.KB_ORACLE K GROUP BY TXT ORDER BY 1", "'a'|1; 'c'|1; NULL|1", "SELECT: group_by_clause"},
    {"SELECT COUNT(*) FROM KEMTO.KB_ORACLE HAVING TXT = 'a'", "ERROR ORA-00979", "SELECT: HAVING condition (ORA-00979)"},
    {"SELECT TXT FROM KEMTO.KB_ORACLE GROUP BY TXT HAVING NUM > 0", "ERROR ORA-00979", "SELECT: HAVING condition (ORA-00979)"},
    {"SELECT TXT, COUNT(*) FROM KEMTO.KB_ORACLE GROUP BY TXT HAVING TXT = 'a'", "'a'|1", "SELECT: HAVING condition"},
    {"SELECT COUNT(*) FROM KEMTO.KB_ORACLE HAVING COUNT(*) > 1", "3", "SELECT: HAVING condition"},
    {"SELECT COUNT(*) FROM KEMTO.KB_ORACLE WHERE NUM > (SELECT MIN(NUM) FROM KEMTO.KB_ORACLE)", "1", "Aggregate Functions (in a subquery)"},
    {"SELECT TXT FROM KEMTO.KB_ORACLE WHERE ID = (SELECT MAX(ID) FROM KEMTO.KB_ORACLE)", "'c'", "Aggregate Functions (in a subquery)"},
    {"SELECT (SELECT COUNT(*) FROM KEMTO.KB_ORACLE B WHERE B.ID <= A.ID) FROM KEMTO.KB_ORACLE A ORDER BY A.ID", "1; 2; 3", "Scalar Subquery Expressions (an aggregate of the subquery)"},
    {"SELECT MAX(COUNT(*)) FROM KEMTO.KB_ORACLE", "ERROR ORA-00978", "Aggregate Functions (nested)"},
    {"SELECT MAX(COUNT(*)) FROM KEMTO.KB_ORACLE GROUP BY TXT", "ERROR forma não suportada: função de grupo dentro de outra", "Aggregate Functions (nested: not taken here)"},
    {"SELECT SUM(COUNT(*)) OVER () FROM KEMTO.KB_ORACLE GROUP BY TXT", "3; 3; 3", "Analytic Functions (of an aggregate)"},
    {"SELECT ID FROM KEMTO.KB_ORACLE WHERE COUNT(*) > 1", "ERROR ORA-00934", "Aggregate Functions"},
    {"SELECT MAX(ROWNUM) FROM KEMTO.KB_ORACLE", "3", "ROWNUM Pseudocolumn (before aggregates)"},
    {"SELECT MAX(ROWNUM) FROM KEMTO.KB_ORACLE WHERE ID > 1", "2", "ROWNUM Pseudocolumn (before aggregates)"},
    {"SELECT MAX(ROWNUM) FROM KEMTO.KB_ORACLE WHERE ID > 5", "NULL", "ROWNUM Pseudocolumn (before aggregates)"},
    {"SELECT COUNT(ROWNUM), SUM(ROWNUM) FROM KEMTO.KB_ORACLE WHERE ROWNUM <= 2", "2|3", "ROWNUM Pseudocolumn (before aggregates)"},
    {"SELECT TXT, MAX(ROWNUM) FROM KEMTO.KB_ORACLE K WHERE K.ID > 1 GROUP BY TXT ORDER BY 2", "NULL|1; 'c'|2", "ROWNUM Pseudocolumn (before GROUP BY)"},
    {"SELECT ID, SUM(ROWNUM) OVER () FROM KEMTO.KB_ORACLE ORDER BY 1", "1|6; 2|6; 3|6", "ROWNUM Pseudocolumn; Analytic Functions"},
    {"SELECT MAX(ROWNUM) FROM KEMTO.KB_ORACLE A, KEMTO.KB_ORACLE B", "ERROR forma não suportada: ROWNUM numa função de grupo", "ROWNUM Pseudocolumn (a join: not taken here)"},

    // ---- a subquery of one value: one row at most
    {"SELECT (SELECT ID FROM KEMTO.KB_ORACLE WHERE ID = 2) FROM DUAL", "2", "Scalar Subquery Expressions"},
    {"SELECT (SELECT ID FROM KEMTO.KB_ORACLE WHERE ID = 9) FROM DUAL", "NULL", "Scalar Subquery Expressions (no row)"},
    {"SELECT (SELECT TXT FROM KEMTO.KB_ORACLE WHERE ID = 3) || '!' FROM DUAL", "'c!'", "Scalar Subquery Expressions"},
    {"SELECT (SELECT ID FROM KEMTO.KB_ORACLE) FROM DUAL", "ERROR ORA-01427", "Scalar Subquery Expressions"},
    {"SELECT ID FROM KEMTO.KB_ORACLE WHERE ID = (SELECT ID FROM KEMTO.KB_ORACLE WHERE ID > 1)", "ERROR ORA-01427", "Scalar Subquery Expressions"},
    {"SELECT A.ID, (SELECT B.ID FROM KEMTO.KB_ORACLE B WHERE B.ID = A.ID + 1) FROM KEMTO.KB_ORACLE A ORDER BY 1",
     "1|2; 2|3; 3|NULL", "Scalar Subquery Expressions (correlated)"},
    {"SELECT (SELECT A.ID FROM KEMTO.KB_ORACLE B WHERE B.ID = 1) FROM KEMTO.KB_ORACLE A ORDER BY 1", "1; 2; 3",
     "Scalar Subquery Expressions (correlated)"},
    {"SELECT (SELECT A.ID FROM KEMTO.KB_ORACLE B) FROM KEMTO.KB_ORACLE A", "ERROR ORA-01427", "Scalar Subquery Expressions (correlated)"},
    {"SELECT (SELECT ID FROM KEMTO.KB_ORACLE WHERE ROWNUM = 1) FROM DUAL", "1", "Scalar Subquery Expressions; ROWNUM Pseudocolumn"},
    {"SELECT (SELECT ID FROM KEMTO.KB_ORACLE WHERE ROWNUM <= 2) FROM DUAL", "ERROR ORA-01427", "Scalar Subquery Expressions; ROWNUM Pseudocolumn"},
    {"SELECT (SELECT MAX(ID) FROM KEMTO.KB_ORACLE) FROM DUAL", "3", "Scalar Subquery Expressions; MAX"},
    {"SELECT (SELECT COUNT(*) FROM KEMTO.KB_ORACLE GROUP BY TXT) FROM DUAL", "ERROR ORA-01427", "Scalar Subquery Expressions; GROUP BY"},
    {"SELECT (SELECT DISTINCT 'x' FROM KEMTO.KB_ORACLE) FROM DUAL", "'x'", "Scalar Subquery Expressions; DISTINCT"},
    {"SELECT (SELECT 1 FROM DUAL UNION ALL SELECT 2 FROM DUAL) FROM DUAL", "ERROR ORA-01427", "Scalar Subquery Expressions; The UNION [ALL] Operators"},
    {"SELECT (SELECT 1 FROM DUAL UNION SELECT 1 FROM DUAL) FROM DUAL", "1", "Scalar Subquery Expressions; The UNION [ALL] Operators"},
    {"SELECT (SELECT NUM FROM KEMTO.KB_ORACLE WHERE ID = 1) * 10 FROM DUAL", "1", "Scalar Subquery Expressions"},
    {"SELECT TO_CHAR((SELECT DATA FROM KEMTO.KB_ORACLE WHERE ID = 1), 'DD/MM/YYYY') FROM DUAL", "'31/01/2024'", "Scalar Subquery Expressions"},

    // ---- sequences: NEXTVAL once a row (the sequence moves on from case to case)
    {"SELECT KEMTO_FIN.SQ_INSTRUCAO_TITULO.NEXTVAL, KEMTO_FIN.SQ_INSTRUCAO_TITULO.NEXTVAL FROM DUAL", "1|1", "Sequence Pseudocolumns"},
    {"SELECT KEMTO_FIN.SQ_INSTRUCAO_TITULO.CURRVAL, KEMTO_FIN.SQ_INSTRUCAO_TITULO.NEXTVAL FROM DUAL", "2|2", "Sequence Pseudocolumns (CURRVAL and NEXTVAL in one row)"},
    {"SELECT KEMTO_FIN.SQ_INSTRUCAO_TITULO.NEXTVAL FROM DUAL", "3", "Sequence Pseudocolumns"},
    {"SELECT ID, KEMTO_FIN.SQ_INSTRUCAO_TITULO.NEXTVAL, KEMTO_FIN.SQ_INSTRUCAO_TITULO.NEXTVAL + 100 FROM KEMTO.KB_ORACLE",
     "1|4|104; 2|5|105; 3|6|106", "Sequence Pseudocolumns (each row of a query)"},
    {"SELECT KEMTO_FIN.SQ_INSTRUCAO_TITULO.CURRVAL FROM DUAL", "6", "Sequence Pseudocolumns"},
    {"SELECT KEMTO_FIN.SQ_INSTRUCAO_TITULO.NEXTVAL FROM KEMTO.KB_ORACLE ORDER BY 1", "ERROR ORA-02287", "Sequence Pseudocolumns (Restrictions)"},
    {"SELECT DISTINCT KEMTO_FIN.SQ_INSTRUCAO_TITULO.NEXTVAL FROM DUAL", "ERROR ORA-02287", "Sequence Pseudocolumns (Restrictions)"},
    {"SELECT KEMTO_FIN.SQ_INSTRUCAO_TITULO.NEXTVAL FROM DUAL UNION ALL SELECT 1 FROM DUAL", "ERROR ORA-02287", "Sequence Pseudocolumns (Restrictions)"},
    {"SELECT ID FROM KEMTO.KB_ORACLE WHERE ID = KEMTO_FIN.SQ_INSTRUCAO_TITULO.CURRVAL", "ERROR ORA-02287", "Sequence Pseudocolumns (Restrictions)"},
    {"SELECT (SELECT KEMTO_FIN.SQ_INSTRUCAO_TITULO.NEXTVAL FROM DUAL) FROM DUAL", "ERROR ORA-02287", "Sequence Pseudocolumns (Restrictions)"},
    {"SELECT KEMTO_FIN.SQ_INSTRUCAO_TITULO.CURRVAL FROM DUAL", "6", "Sequence Pseudocolumns (a statement refused takes no number)"},

    // ---- NULLs last ascending, first descending
    {"SELECT TXT FROM KEMTO.KB_ORACLE ORDER BY TXT", "'a'; 'c'; NULL", "SELECT: order_by_clause (NULLS LAST default for ascending)"},
    {"SELECT TXT FROM KEMTO.KB_ORACLE ORDER BY TXT DESC", "NULL; 'c'; 'a'", "SELECT: order_by_clause (NULLS FIRST default for descending)"},
    {"SELECT TXT FROM KEMTO.KB_ORACLE ORDER BY TXT NULLS FIRST", "NULL; 'a'; 'c'", "SELECT: order_by_clause"},
    {"SELECT TXT FROM KEMTO.KB_ORACLE ORDER BY 1", "'a'; 'c'; NULL", "SELECT: order_by_clause"},
    {"SELECT NUM FROM KEMTO.KB_ORACLE ORDER BY NUM DESC", "NULL; 0,2; 0,1", "SELECT: order_by_clause"},
    {"SELECT ID, ROW_NUMBER() OVER (ORDER BY TXT) FROM KEMTO.KB_ORACLE ORDER BY ID", "1|1; 2|3; 3|2", "Analytic Functions: order_by_clause"},
    {"SELECT ID, ROW_NUMBER() OVER (ORDER BY DATA DESC) FROM KEMTO.KB_ORACLE ORDER BY ID", "1|3; 2|1; 3|2", "Analytic Functions: order_by_clause"},
    {"SELECT TXT FROM KEMTO.KB_ORACLE UNION ALL SELECT NULL FROM DUAL ORDER BY 1", "'a'; 'c'; NULL; NULL", "SELECT: order_by_clause"},

    // ---- text functions
    {"INSTR('CORPORATE FLOOR', 'OR', 3, 2)", "14", "INSTR"},
    {"INSTR('CORPORATE FLOOR', 'OR', -3, 2)", "2", "INSTR"},
    {"INSTR('abc', 'd')", "0", "INSTR"},
    {"INSTR('São Paulo', 'P')", "5", "INSTR (characters)"},
    {"INSTR('abc', 'b', 1, 0)", "ERROR ORA-01428", "INSTR"},
    {"INITCAP('the soap')", "'The Soap'", "INITCAP"},
    {"INITCAP('são JOÃO d''arc')", "'São João D'Arc'", "INITCAP"},
    {"TRANSLATE('SQL*Plus User''s Guide', ' */''', '___')", "'SQL_Plus_Users_Guide'", "TRANSLATE"},
    {"TRANSLATE('2KRW229', '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ', '9999999999XXXXXXXXXXXXXXXXXXXXXXXXXX')", "'9XXX999'", "TRANSLATE"},
    {"CHR(67) || CHR(65) || CHR(84)", "'CAT'", "CHR"},
    {"ASCII('Q')", "81", "ASCII"},
    {"ASCII('ç')", "50087", "ASCII (AL32UTF8)"},
    {"CHR(50087)", "'ç'", "CHR (AL32UTF8)"},
    {"TRIM(LEADING '0' FROM '000123')", "'123'", "TRIM"},
    {"TRIM(TRAILING '0' FROM '12300')", "'123'", "TRIM"},
    {"TRIM('x' FROM 'xaxx')", "'a'", "TRIM"},
    {"TRIM(' a ')", "'a'", "TRIM"},
    {"TRIM('xy' FROM 'xya')", "ERROR ORA-30001", "TRIM"},
    {"LTRIM('<=====>BROWNING<=====>', '<>=')", "'BROWNING<=====>'", "LTRIM"},
    {"RTRIM('BROWNING: ./=./=./=./=./=.=', '/=.')", "'BROWNING: '", "RTRIM"},
    {"LPAD('Page 1', 15, '*.')", "'*.*.*.*.*Page 1'", "LPAD"},
    {"RPAD('MORRISON', 12, 'ab')", "'MORRISONabab'", "RPAD"},
    {"LPAD('1234567', 3, '0')", "'123'", "LPAD"},
    {"SUBSTR('ABCDEFG', 3, 4)", "'CDEF'", "SUBSTR"},
    {"SUBSTR('ABCDEFG', -5, 4)", "'CDEF'", "SUBSTR"},
    {"SUBSTR('ABCDEFG', 0, 2)", "'AB'", "SUBSTR"},
    {"SUBSTR('São João', 2, 4)", "'ão J'", "SUBSTR (characters)"},
    {"LENGTH('CANDIDE')", "7", "LENGTH"},
    {"LENGTH('São')", "3", "LENGTH (characters)"},
    {"UPPER('são joão çé')", "'SÃO JOÃO ÇÉ'", "UPPER"},
    {"LOWER('AÇÃO')", "'ação'", "LOWER"},
    {"REPLACE('JACK and JUE', 'J', 'BL')", "'BLACK and BLUE'", "REPLACE"},
    {"NVL2(NULL, 'a', 'b')", "'b'", "NVL2"},
    {"NVL(NULL, 5)", "5", "NVL"},
    {"RPAD('ab', 4)", "'ab  '", "RPAD"},
    {"RPAD('São Paulo', 3)", "'São'", "RPAD (characters)"},
    {"LPAD(42, 5, '0')", "'00042'", "LPAD; Implicit Data Conversion"},
    {"SUBSTR('abcdef', -2)", "'ef'", "SUBSTR"},
    {"SUBSTR(12345, 2, 2)", "'23'", "SUBSTR; Implicit Data Conversion"},
    {"SUBSTR(DATE '2024-03-05', 4, 2)", "'03'", "SUBSTR; Implicit Data Conversion (NLS_DATE_FORMAT)"},

    // ---- CAST
    {"CAST('ROAD-1234' AS VARCHAR2(8))", "'ROAD-123'", "CAST"},
    {"CAST('ab' AS CHAR(4)) || '|'", "'ab  |'", "CAST; CHAR Data Type"},
    {"CAST(1234 AS NUMBER(3))", "ERROR ORA-01438", "CAST"},
    {"CAST(1.5 AS INTEGER)", "2", "CAST"},
    {"CAST(12.345 AS NUMBER(5,2))", "12,35", "CAST"},
    {"CAST('1,5' AS NUMBER)", "1,5", "CAST"},
    {"CAST('15/03/2024' AS DATE)", "DATE 15/03/2024", "CAST"},
    {"CAST(NULL AS VARCHAR2(10))", "NULL", "CAST"},

    // ---- the sizes a column declares are kept on writes
    {"UPDATE KEMTO.KB_TAMANHO SET NOME = 'abcde' WHERE ID = 1; SELECT NOME FROM KEMTO.KB_TAMANHO WHERE ID = 1", "'abcde'", "ORA-12899"},
    {"UPDATE KEMTO.KB_TAMANHO SET NOME = 'abcdef' WHERE ID = 1",
     "ERROR ORA-12899: value too large for column \"KEMTO\".\"KB_TAMANHO\".\"NOME\" (actual: 6, maximum: 5)", "ORA-12899"},
    {"UPDATE KEMTO.KB_TAMANHO SET NOME = 'ação!' WHERE ID = 1", "ERROR ORA-12899: value too large for column \"KEMTO\".\"KB_TAMANHO\".\"NOME\" (actual: 7, maximum: 5)",
     "ORA-12899; CHAR and VARCHAR2 Data Types (BYTE length semantics by default)"},
    {"UPDATE KEMTO.KB_TAMANHO SET LETRAS = 'ção' WHERE ID = 1; SELECT LETRAS FROM KEMTO.KB_TAMANHO WHERE ID = 1", "'ção'", "NVARCHAR2 Data Type (characters)"},
    {"UPDATE KEMTO.KB_TAMANHO SET LETRAS = 'ação' WHERE ID = 1", "ERROR (actual: 4, maximum: 3)", "ORA-12899; NVARCHAR2 Data Type (characters)"},
    {"UPDATE KEMTO.KB_TAMANHO SET NOME = :P WHERE ID = 1", "ERROR ORA-12899", "ORA-12899", Variant("abcdef")},
    {"UPDATE KEMTO.KB_TAMANHO SET NOME = 123456 WHERE ID = 1", "ERROR (actual: 6, maximum: 5)", "ORA-12899; Implicit Data Conversion"},
    {"UPDATE KEMTO.KB_TAMANHO SET SIGLA = 'a' WHERE ID = 1; SELECT SIGLA || '|' FROM KEMTO.KB_TAMANHO WHERE ID = 1", "'a  |'", "CHAR Data Type (blank-padded)"},
    {"UPDATE KEMTO.KB_TAMANHO SET SIGLA = 'abcd' WHERE ID = 1", "ERROR (actual: 4, maximum: 3)", "ORA-12899"},
    {"UPDATE KEMTO.KB_TAMANHO SET DIGITO = 12 WHERE ID = 1", "ERROR ORA-01438: value larger than specified precision allowed for this column", "ORA-01438"},
    {"UPDATE KEMTO.KB_TAMANHO SET DIGITO = :P WHERE ID = 1", "ERROR ORA-01438", "ORA-01438", Variant(int64_t{12})},
    {"UPDATE KEMTO.KB_TAMANHO SET DIGITO = 9.4 WHERE ID = 1; SELECT DIGITO FROM KEMTO.KB_TAMANHO WHERE ID = 1", "9", "NUMBER Data Type (rounded to the scale)"},
    {"UPDATE KEMTO.KB_TAMANHO SET DIGITO = 9.5 WHERE ID = 1", "ERROR ORA-01438", "NUMBER Data Type (rounded to the scale, then the precision)"},
    {"UPDATE KEMTO.KB_TAMANHO SET VALOR = 12.345 WHERE ID = 1; SELECT VALOR FROM KEMTO.KB_TAMANHO WHERE ID = 1", "12,35", "NUMBER Data Type"},
    {"UPDATE KEMTO.KB_TAMANHO SET VALOR = :P WHERE ID = 1; SELECT VALOR FROM KEMTO.KB_TAMANHO WHERE ID = 1", "1234,99", "NUMBER Data Type", Variant("1234,9876")},
    {"UPDATE KEMTO.KB_TAMANHO SET VALOR = 99999.995 WHERE ID = 1", "ERROR ORA-01438", "NUMBER Data Type; ORA-01438"},
    {"UPDATE KEMTO.KB_TAMANHO SET VALOR = -99999.99 WHERE ID = 1; SELECT VALOR FROM KEMTO.KB_TAMANHO WHERE ID = 1", "-99999,99", "NUMBER Data Type"},
    {"UPDATE KEMTO.KB_TAMANHO SET CENTENA = 1234567 WHERE ID = 1; SELECT CENTENA FROM KEMTO.KB_TAMANHO WHERE ID = 1", "1234600", "NUMBER Data Type (negative scale)"},
    {"UPDATE KEMTO.KB_TAMANHO SET CENTENA = 12345678 WHERE ID = 1", "ERROR ORA-01438", "NUMBER Data Type (negative scale)"},
    {"UPDATE KEMTO.KB_TAMANHO SET FRACAO = 0.01234567 WHERE ID = 1; SELECT FRACAO FROM KEMTO.KB_TAMANHO WHERE ID = 1", "0,01235", "NUMBER Data Type (scale greater than precision)"},
    {"UPDATE KEMTO.KB_TAMANHO SET FRACAO = 0.1 WHERE ID = 1", "ERROR ORA-01438", "NUMBER Data Type (scale greater than precision)"},
    // the engine's refusals in Oracle's words
    {"INSERT INTO KEMTO.KB_CHAVE VALUES (1, 'B2', 'dois')", "ERROR ORA-00001: unique constraint (KEMTO.KB_CHAVE.ID) violated", "ORA-00001 (a primary key)"},
    {"INSERT INTO KEMTO.KB_CHAVE VALUES (2, 'A1', 'dois')", "ERROR ORA-00001: unique constraint (KEMTO.KB_CHAVE.CODIGO) violated", "ORA-00001 (a unique key)"},
    {"INSERT INTO KEMTO.KB_CHAVE (ID, CODIGO) VALUES (3, 'C3')", "ERROR ORA-01400: cannot insert NULL into (\"KEMTO\".\"KB_CHAVE\".\"NOME\")", "ORA-01400"},
    {"INSERT INTO KEMTO.KB_CHAVE VALUES (3, 'C3', '')", "ERROR ORA-01400", "ORA-01400; Nulls (an empty text is null)"},
    {"UPDATE KEMTO.KB_CHAVE SET NOME = NULL WHERE ID = 1", "ERROR ORA-01407: cannot update (\"KEMTO\".\"KB_CHAVE\".\"NOME\") to NULL", "ORA-01407"},
    {"INSERT INTO KEMTO.KB_CHAVE (ID, NOME) VALUES (4, 'x', 'y')", "ERROR ORA-00913: too many values", "INSERT (ORA-00913)"},
    {"INSERT INTO KEMTO.KB_CHAVE (ID, CODIGO, NOME) VALUES (4, 'x')", "ERROR ORA-00947: not enough values", "INSERT (ORA-00947)"},
    {"INSERT INTO KEMTO.KB_CHAVE (ID, NOME) SELECT 4, 'x', 'y' FROM DUAL", "ERROR ORA-00913", "INSERT (subquery: ORA-00913)"},
    {"SELECT ID FROM KEMTO.KB_ORACLE, KEMTO.KB_CHAVE", "ERROR ORA-00918: column ambiguously defined", "Column names (ORA-00918)"},
    {"SELECT * FROM KEMTO.NAO_EXISTE", "ERROR ORA-00942: table or view does not exist", "ORA-00942"},
    {"SELECT NADA FROM KEMTO.KB_ORACLE", "ERROR ORA-00904: \"NADA\": invalid identifier", "ORA-00904"},
    {"SELECT 1 FROM DUAL UNION SELECT 1, 2 FROM DUAL", "ERROR ORA-01789: query block has incorrect number of result columns", "The UNION [ALL], INTERSECT, MINUS Operators (ORA-01789)"},
    {"SELECT ID || '|' || NOME FROM KEMTO.KB_CHAVE ORDER BY ID", "'1|um'", "(nothing stored by the refused statements)"},
    {"INSERT INTO KEMTO.KB_TAMANHO (ID, NOME) VALUES (10, 'abcdefgh')", "ERROR (actual: 8, maximum: 5)", "ORA-12899"},
    {"INSERT INTO KEMTO.KB_TAMANHO VALUES (11, 'a', 'b', 'c', 12, 1, 1, 0)", "ERROR ORA-01438", "ORA-01438"},
    {"INSERT INTO KEMTO.KB_TAMANHO (ID, NOME) SELECT 12, TXT || 'bcdefg' FROM KEMTO.KB_ORACLE WHERE ID = 1", "ERROR (actual: 7, maximum: 5)", "ORA-12899 (INSERT ... SELECT)"},
    {"INSERT INTO KEMTO.KB_TAMANHO (ID, VALOR) SELECT 13, 1.005 FROM DUAL; SELECT VALOR FROM KEMTO.KB_TAMANHO WHERE ID = 13", "1,01", "NUMBER Data Type (INSERT ... SELECT)"},
    {"UPDATE KEMTO.KB_TAMANHO SET (NOME, VALOR) = (SELECT TXT || 'bcdefg', 1 FROM KEMTO.KB_ORACLE WHERE ID = 1) WHERE ID = 1", "ERROR (actual: 7, maximum: 5)", "ORA-12899 (UPDATE ... SET (columns) = (subquery))"},
    {"UPDATE KEMTO.KB_TAMANHO SET (NOME, VALOR) = (SELECT TXT, 2.345 FROM KEMTO.KB_ORACLE WHERE ID = 1) WHERE ID = 1; SELECT NOME, VALOR FROM KEMTO.KB_TAMANHO WHERE ID = 1", "'a'|2,35", "NUMBER Data Type (UPDATE ... SET (columns) = (subquery))"},
    {"UPDATE KEMTO.KB_ORACLE SET (NUM, TXT) = (SELECT 9999999999999.99 + 9999999999999.99, 'x' FROM DUAL) WHERE ID = 3", "ERROR guardado numa coluna: 19999999999999,98", "NUMBER Data Type (stored: refused)"},
    {"SELECT COUNT(*) FROM KEMTO.KB_TAMANHO WHERE ID IN (10, 11, 12)", "0", "ORA-12899; ORA-01438 (no row written)"},
    {"CAST(12345678 AS NUMBER(5,-2))", "ERROR ORA-01438", "CAST; NUMBER Data Type (negative scale)"},
    {"CAST(1234567 AS NUMBER(5,-2))", "1234600", "CAST; NUMBER Data Type (negative scale)"},

    // ---- what the dialect does not take: refused by name
    {"JULIANDAY('2024-01-01')", "ERROR função não suportada: JULIANDAY", "(no such function in Oracle)"},
    {"STRFTIME('%Y', SYSDATE)", "ERROR função não suportada: STRFTIME", "(no such function in Oracle)"},
    {"DATE(SYSDATE)", "ERROR função não suportada: DATE", "(no such function in Oracle)"},
    {"IFNULL(NULL, 1)", "ERROR função não suportada: IFNULL", "(no such function in Oracle)"},
    {"TRIM('a', 'b')", "ERROR forma não suportada: TRIM com dois argumentos", "TRIM"},
    {"CHR(0)", "ERROR forma não suportada: CHR(0)", "CHR"},
    {"INTERVAL '1' DAY", "ERROR forma não suportada: INTERVAL", "Interval Literals (not taken here)"},
    {"SELECT LEVEL FROM DUAL CONNECT BY LEVEL < 3", "ERROR forma não suportada", "Hierarchical Queries (not taken here)"},
    {"9223372036854775807 - 1", "9223372036854775806", "NUMBER Data Type"},
    {"TO_CHAR(123456789012.345)", "'123456789012,345'", "NUMBER Data Type"},

    // ---- numbers past 15 significant digits: 38 digits in SQL and in what the program reads;
    // what the engine stores or sorts as its own holds 15 (a whole number 64 bits), so a wider
    // number is refused there by name, never rounded
    {"TO_CHAR(123456789012345678901234567890)", "'123456789012345678901234567890'", "Numeric Literals"},
    {"TO_CHAR(12345678901234567.5)", "'12345678901234567,5'", "Numeric Literals"},
    {"TO_CHAR(-0.12345678901234567890123456789012345678)", "'-,12345678901234567890123456789012345678'", "Numeric Literals (38 digits)"},
    {"TO_CHAR(1.234567890123456789012345678901234567891)", "ERROR forma não suportada: número com mais de 38 algarismos significativos", "Numeric Literals (up to 38 digits of precision)"},
    {"12345678901234567.5", "12345678901234567,5", "NUMBER Data Type (read by the program exactly)"},
    {"100 / 3", "33,333333333333333333333333333333333333", "Arithmetic Operators; NUMBER Data Type (38 significant digits)"},
    {"-2 / 3", "-0,66666666666666666666666666666666666667", "Arithmetic Operators; NUMBER Data Type (38 significant digits)"},
    {"TO_CHAR(9999999999999.99 + 9999999999999.99)", "'19999999999999,98'", "Arithmetic Operators; NUMBER Data Type"},
    {"9999999999999.99 + 9999999999999.99", "19999999999999,98", "NUMBER Data Type (read by the program exactly)"},
    {"TO_CHAR(10000000000000.01 - 0.02)", "'9999999999999,99'", "Arithmetic Operators"},
    {"TO_CHAR(123456789.123 * 1000000.001)", "'123456789246456,789123'", "Arithmetic Operators"},
    {"TO_CHAR(99999999999 * 99999999999)", "'9999999999800000000001'", "Arithmetic Operators"},
    {"TO_CHAR(9223372036854775807 + 1)", "'9223372036854775808'", "Arithmetic Operators; NUMBER Data Type"},
    {"TO_CHAR(-9223372036854775807 * 2)", "'-18446744073709551614'", "Arithmetic Operators; NUMBER Data Type"},
    {"TO_CHAR(ROUND(1/3, 20))", "',33333333333333333333'", "ROUND (number)"},
    {"TO_CHAR(ROUND(2/3, 30))", "',666666666666666666666666666667'", "ROUND (number)"},
    {"TO_CHAR(TRUNC(2/3, 25))", "',6666666666666666666666666'", "TRUNC (number)"},
    {"ROUND(1/3, 4)", "0,3333", "ROUND (number)"},
    {"TO_CHAR(ROUND(12345678901234567.5))", "'12345678901234568'", "ROUND (number)"},
    {"CASE WHEN 1/3 * 3 = 1 THEN 'igual' ELSE 'diferente' END", "'diferente'", "Arithmetic Operators; NUMBER Data Type"},
    {"CASE WHEN 9999999999999.99 + 9999999999999.99 = 19999999999999.98 THEN 'igual' ELSE 'diferente' END", "'igual'", "NUMBER Data Type"},
    {"CASE WHEN 9999999999999.99 + 9999999999999.99 = 20000000000000 THEN 'igual' ELSE 'diferente' END", "'diferente'", "NUMBER Data Type"},
    {"CASE WHEN 9999999999999.99 + 9999999999999.99 < 19999999999999.99 THEN 'menor' ELSE 'não' END", "'menor'", "NUMBER Data Type; Comparison Conditions"},
    {"CASE WHEN 0.33333333333333333 < 1/3 THEN 'menor' ELSE 'não' END", "'menor'", "NUMBER Data Type; Comparison Conditions"},
    {"CASE WHEN 1/3 BETWEEN 0.3333333333333333 AND 0.3333333333333334 THEN 'entre' ELSE 'fora' END", "'entre'", "BETWEEN Condition"},
    {"CASE WHEN TO_DATE('15/03/2024 08:00', 'DD/MM/YYYY HH24:MI') - DATE '2024-03-15' > 0.3333 THEN 'maior' ELSE 'não' END", "'maior'", "Datetime/Interval Arithmetic"},
    {"ROUND(TO_DATE('15/03/2024 08:00', 'DD/MM/YYYY HH24:MI') - DATE '2024-03-15', 6)", "0,333333", "Datetime/Interval Arithmetic; ROUND (number)"},
    {"TO_CHAR(TO_NUMBER('12345678901234567,5') + 1)", "'12345678901234568,5'", "TO_NUMBER; Arithmetic Operators"},
    {"TO_CHAR('12345678901234567,5' + 0)", "'12345678901234567,5'", "Implicit Data Conversion"},
    {"LENGTH(12345678901234567.5)", "19", "LENGTH; Implicit Data Conversion"},
    {"'n' || 12345678901234567.5", "'n12345678901234567,5'", "Concatenation Operator; Implicit Data Conversion"},
    {"SELECT TO_CHAR(SUM(V)) FROM (SELECT 9999999999999.99 V FROM DUAL UNION ALL SELECT 9999999999999.99 FROM DUAL)", "'19999999999999,98'", "SUM"},
    {"SELECT TO_CHAR(AVG(V)) FROM (SELECT 10000000000000.01 V FROM DUAL UNION ALL SELECT 10000000000000.02 FROM DUAL)", "'10000000000000,015'", "AVG"},
    {"SELECT COUNT(*) FROM (SELECT 9999999999999.99 V FROM DUAL UNION ALL SELECT 9999999999999.99 FROM DUAL) HAVING SUM(V) > 19999999999999.97", "2", "SUM; HAVING"},
    {"SELECT ID FROM KEMTO.KB_ORACLE ORDER BY NUM + 0.0000000000000001", "ERROR forma não suportada: número com mais de 15 algarismos significativos numa ordenação", "SELECT: order_by_clause (a number past 15 digits: refused)"},
    {"SELECT MAX(NUM + 0.0000000000000001) FROM KEMTO.KB_ORACLE", "ERROR em MIN ou MAX", "MAX (a number past 15 digits: refused)"},
    {"UPDATE KEMTO.KB_ORACLE SET NUM = 9999999999999.99 + 9999999999999.99 WHERE ID = 3", "ERROR forma não suportada: número com mais de 15 algarismos significativos guardado numa coluna: 19999999999999,98", "NUMBER Data Type (stored: refused)"},
    {"SELECT COUNT(*) FROM KEMTO.KB_ORACLE WHERE NUM = :P", "ERROR forma não suportada: número com mais de 15 algarismos significativos no parâmetro :P", "NUMBER Data Type (a bind: refused)", Variant("12345678901234567,5")},
    {"SELECT NUM FROM KEMTO.KB_ORACLE WHERE ID = 3", "NULL", "(nothing stored by the refused statements)"},
};
// clang-format on

std::string Render(const Variant& v) {
  switch (v.type()) {
    case Variant::Type::Null:
      return "NULL";
    case Variant::Type::String:
      return "'" + v.AsString() + "'";
    case Variant::Type::DateTime:
      return "DATE " + kb::DateTimeToStr(v.AsDateTime());
    default:
      return v.AsString();
  }
}

class OracleConformanceTest : public kbtest::DbTest {
 protected:
  void SetUp() override { Script(kRows); }

  std::string Run(const Case& c) {
    std::string sql = c.sql;
    const bool statement = sql.rfind("SELECT", 0) == 0 || sql.rfind("WITH", 0) == 0;
    const bool writes = sql.rfind("INSERT", 0) == 0 || sql.rfind("UPDATE", 0) == 0;
    kbtest::TestDatabase::Binds binds;
    if (!c.bind.IsNull()) binds.emplace_back("P", c.bind);
    try {
      if (writes) {
        const size_t read = sql.find("; SELECT");
        Exec(sql.substr(0, read), binds);
        if (read == std::string::npos) return "";
        sql = sql.substr(read + 2);
        binds.clear();
      }
      const auto rows = QueryRows(statement || writes ? sql : "SELECT " + sql + " FROM DUAL", binds);
      std::string out;
      for (size_t r = 0; r < rows.size(); ++r) {
        if (r) out += "; ";
        for (size_t f = 0; f < rows[r].size(); ++f) out += (f ? "|" : "") + Render(rows[r][f]);
      }
      return out;
    } catch (const kb::EDatabaseError& e) {
      return std::string("ERROR ") + e.what();
    }
  }
};

TEST_F(OracleConformanceTest, EveryCaseGivesOraclesResult) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.sql) + "  [" + c.ref + "]");
    const std::string got = Run(c);
    const std::string want = c.want;
    if (want.rfind("ERROR ", 0) == 0)
      EXPECT_TRUE(got.rfind("ERROR ", 0) == 0 && got.find(want.substr(6)) != std::string::npos) << got;
    else
      EXPECT_EQ(want, got);
  }
}

// INSERT's values and query and UPDATE's SET take a sequence's NEXTVAL once a row, CURRVAL of
// the row the same number, whichever the engine works out first (Sequence Pseudocolumns: How to
// Use Sequence Values); a statement run again takes new numbers.
TEST_F(OracleConformanceTest, WritesTakeNextvalOnceARow) {
  const std::string kSeq = "KEMTO_FIN.SQ_INSTRUCAO_TITULO";
  const std::string insert =
      "INSERT INTO KEMTO.KB_ORACLE (ID, INTEIRO, NUM) VALUES (:P, " + kSeq + ".NEXTVAL, " + kSeq + ".CURRVAL)";
  Exec(insert, {{"P", Variant(int64_t{10})}});
  Exec(insert, {{"P", Variant(int64_t{11})}});
  Exec("INSERT INTO KEMTO.KB_ORACLE (ID, NUM, INTEIRO) SELECT ID + 20, " + kSeq + ".NEXTVAL, " + kSeq +
       ".NEXTVAL FROM KEMTO.KB_ORACLE WHERE ID <= 2");
  EXPECT_EQ("10|1|1; 11|2|2; 21|3|3; 22|4|4",
            Run({"SELECT ID, NUM, INTEIRO FROM KEMTO.KB_ORACLE WHERE ID >= 10 ORDER BY ID", "", ""}));
  Exec("UPDATE KEMTO.KB_ORACLE SET NUM = " + kSeq + ".NEXTVAL, INTEIRO = " + kSeq + ".NEXTVAL * 10 WHERE ID >= 20");
  EXPECT_EQ("21|5|50; 22|6|60", Run({"SELECT ID, NUM, INTEIRO FROM KEMTO.KB_ORACLE WHERE ID >= 20 ORDER BY ID", "", ""}));
  for (const std::string& sql : {"DELETE FROM KEMTO.KB_ORACLE WHERE ID = " + kSeq + ".CURRVAL",
                                "UPDATE KEMTO.KB_ORACLE SET NUM = 1 WHERE ID = " + kSeq + ".CURRVAL"}) {
    SCOPED_TRACE(sql);
    EXPECT_THROW(Exec(sql), kb::EDatabaseError);
  }
}

// UPDATE ... SET takes a subquery's one value (Scalar Subquery Expressions; UPDATE:
// update_set_clause): a subquery of two rows fails and changes nothing.
TEST_F(OracleConformanceTest, UpdateTakesOneRowOfItsSubquery) {
  Exec("UPDATE KEMTO.KB_ORACLE SET NUM = (SELECT B.INTEIRO FROM KEMTO.KB_ORACLE B WHERE B.ID = 3) WHERE ID = 1");
  EXPECT_EQ("3", Run({"SELECT NUM FROM KEMTO.KB_ORACLE WHERE ID = 1", "", ""}));
  const char* const kTwoRows[] = {
      "UPDATE KEMTO.KB_ORACLE SET NUM = (SELECT B.ID FROM KEMTO.KB_ORACLE B WHERE B.ID > 1) WHERE ID = 1",
      "UPDATE KEMTO.KB_ORACLE SET (NUM, TXT) = (SELECT B.ID, B.TXT FROM KEMTO.KB_ORACLE B) WHERE ID = 1",
  };
  for (const char* sql : kTwoRows) {
    SCOPED_TRACE(sql);
    try {
      Exec(sql);
      ADD_FAILURE() << "a subquery of two rows must fail";
    } catch (const kb::EDatabaseError& e) {
      EXPECT_NE(std::string::npos, std::string(e.what()).find("ORA-01427")) << e.what();
    }
    EXPECT_EQ("3|'a'", Run({"SELECT NUM, TXT FROM KEMTO.KB_ORACLE WHERE ID = 1", "", ""}));
  }
}

}  // namespace
