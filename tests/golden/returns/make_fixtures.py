#!/usr/bin/env python3
"""Writes the return-file fixtures of the return reader tests, and the demo's HSBC and Unibanco
return files.

Each record is written field by field from the CNAB 240 record tables of the readers: a field is
(position, text), positions 1-based; every other position is a blank. The files are encoded in
Windows-1252 with CR LF, as the banks send them. Run it from this folder after changing a record;
the tests hold the expected rows, worked out by hand from these fields. The Unibanco file has
its own record kinds, 500 positions wide.
"""


def rec(*fields, width=240):
    line = [" "] * width
    for pos, text in fields:
        for i, ch in enumerate(text):
            at = pos - 1 + i
            assert at < width, (pos, text)
            assert line[at] in (" ", ch), f"overlap at {at + 1}: {pos} {text!r}"
            line[at] = ch
    return "".join(line)


def codes(*cs):
    return (231, "".join(c.ljust(2) for c in cs))


def header(bank, remessa_retorno="2"):
    return rec((1, bank), (4, "0000"), (8, "0"), (18, "2"), (19, "12345678000195"),
               (73, "EMPRESA DEMO LTDA"), (143, remessa_retorno), (144, "15082025"),
               (158, "000001"), (164, "040"))


def batch(bank, lote, forma):
    return rec((1, bank), (4, lote), (8, "1"), (9, "C"), (10, "20"), (12, forma), (14, "040"))


def trailer(bank, lote):
    return rec((1, bank), (4, lote), (8, "5"), (18, "000005"))


def file_trailer(bank):
    return rec((1, bank), (4, "9999"), (8, "9"), (18, "000001"), (24, "000010"))


def detail(bank, lote, seq, segment, *fields):
    return rec((1, bank), (4, lote), (8, "3"), (9, seq), (14, segment), *fields)


def write(name, lines):
    with open(name, "wb") as f:
        for line in lines:
            f.write(line.encode("cp1252") + b"\r\n")


# Bar codes: an Itaú boleto, a bill of bank 356 whose 38,4 and 42,7 read "1234" and "1234567",
# and a utility bill.
BOLETO_341 = "34191790010104351004791020150008291070026000"
BILL_356 = "356" + "9" * 17 + "1234" + "1234567" + "8" * 13
BILL_836 = "83640000001234500481000123456789012345678901"
assert len(BOLETO_341) == len(BILL_356) == len(BILL_836) == 44

# The generic and Bradesco CNAB 240 writers put the item's kind before its key ("D101").
B = "001"
write("cnab240.ret", [
    header(B),
    # A detail before the first batch header.
    detail(B, "0000", "00001", "A", (15, "000"), (18, "000"), (21, "341"), (24, "01234"), (29, "5"),
           (30, "000000012345"), (42, "6"), (44, "JOSÉ DA SILVA"), (74, "D101"), (94, "14082025"),
           (102, "BRL"), (105, "0" * 15), (120, "000000000010000"), (155, "15082025"),
           (163, "000000000010050"), codes("00")),
    batch(B, "0001", "01"),
    detail(B, "0001", "00001", "A", (15, "000"), (18, "000"), (21, "001"), (24, "00999"), (29, "X"),
           (30, "000000054321"), (42, "0"), (44, "MARIA SOUZA"), (74, "D102"), (94, "20082025"),
           (102, "BRL"), (120, "000000000020000"), (155, "20082025"), (163, "000000000020000"),
           codes("BD")),
    detail(B, "0001", "00002", "B", (18, "1"), (19, "00012345678909"), (33, "RUA DAS FLORES 10")),
    detail(B, "0001", "00003", "A", (15, "000"), (21, "001"), (24, "00001"), (29, "1"),
           (30, "000000000001"), (42, "1"), (44, "NAO CADASTRADO"), (74, "D999"),
           (94, "15082025"), (155, "15082025"), (163, "000000000000100"), codes("00")),
    detail(B, "0001", "00004", "A", (15, "000"), (21, "237"), (24, "00100"), (29, "1"),
           (30, "000000000777"), (42, "7"), (44, "COMERCIAL ABC"), (74, "D103"), (94, "15082025"),
           (155, "15082025"), (163, "000000000030000"), codes("AG", "BD", "AC")),
    trailer(B, "0001"),
    batch(B, "0002", "31"),
    detail(B, "0002", "00001", "J", (15, "000"), (18, BOLETO_341), (62, "FORNECEDOR DE PAPEL LTDA"),
           (92, "10082025"), (100, "000000000015000"), (115, "0" * 15), (130, "0" * 15),
           (145, "15082025"), (153, "000000000015000"), (168, "0" * 15), (183, "D104"),
           codes("00")),
    # J-52 with a blank movement type: passed over by every generic member but Banco Real.
    detail(B, "0002", "00002", "J", (16, "00"), (18, "52"), (20, "2"), (21, "012345678000195"),
           (36, "EMPRESA DEMO LTDA"), (132, "2"), (133, "0" * 15), (148, "SACADOR AVALISTA DE TESTE")),
    detail(B, "0002", "00003", "J", (15, "000"), (18, BOLETO_341), (62, "JA RESPONDIDO"),
           (92, "10082025"), (100, "000000000001000"), (145, "15082025"),
           (153, "000000000001000"), (183, "D105"), codes("00")),
    # J-52 with movement type "0": only the Bradesco member passes it over.
    detail(B, "0002", "00004", "J", (15, "000"), (18, "52"), (20, "2"), (21, "012345678000195"),
           (36, "EMPRESA DEMO LTDA"), (132, "2"), (133, "0" * 15), (148, "OUTRO SACADOR AVALISTA ME")),
    detail(B, "0002", "00005", "Z", (15, "ZZZZ")),
    trailer(B, "0002"),
    batch(B, "0003", "11"),
    detail(B, "0003", "00001", "O", (15, "000"), (18, BILL_356), (62, "SANEAMENTO BASICO SA"),
           (92, "12082025"), (100, "15082025"), (108, "000000000008990"), (123, "D106"),
           codes("00")),
    detail(B, "0003", "00002", "O", (15, "000"), (18, BILL_836), (62, "COMPANHIA DE ENERGIA"),
           (92, "00000000"), (100, "00000000"), (108, "000000000012345"), (123, "D107"),
           codes("BD")),
    trailer(B, "0003"),
    batch(B, "0004", "16"),
    # A blank payment date: no status in the generic members.
    detail(B, "0004", "00001", "N", (15, "000"), (18, "D108"), (58, "RECEITA FEDERAL DARF"),
           (96, "000000000045678"), (111, "02"), codes("00")),
    detail(B, "0004", "00002", "N", (15, "000"), (18, "00000000000000012345"),
           (58, "SECRETARIA DA FAZENDA"), (88, "15082025"), (96, "000000000001000"),
           codes("00", "AB")),
    # A reference without digits.
    detail(B, "0004", "00003", "A", (15, "000"), (21, "001"), (24, "00001"), (29, "1"),
           (30, "000000000002"), (42, "2"), (44, "SEM REFERENCIA"), (74, "ABC"),
           (94, "15082025"), (155, "15082025"), (163, "000000000000200"), codes("00")),
    trailer(B, "0004"),
    file_trailer(B),
])

# Banco Real writes the key alone; segment A's amount is at 120 and its date at 94.
R = "356"
write("real.ret", [
    header(R),
    # A detail before the first batch header.
    detail(R, "0000", "00001", "A", (15, "000"), (21, "033"), (24, "00400"), (29, "9"),
           (30, "000000000321"), (42, "1"), (44, "ANTES DO LOTE"), (74, "109"), (94, "15082025"),
           (120, "000000000000700"), codes("00")),
    batch(R, "0001", "01"),
    detail(R, "0001", "00001", "A", (15, "000"), (21, "356"), (24, "01500"), (29, "2"),
           (30, "000000100200"), (42, "3"), (44, "JOSÉ DA SILVA"), (74, "101"), (94, "15082025"),
           (102, "BRL"), (120, "000000000010000"), (155, "00000000"), (163, "000000000099999"),
           codes("00")),
    detail(R, "0001", "00002", "A", (15, "000"), (21, "341"), (24, "00300"), (29, "4"),
           (30, "000000002000"), (42, "5"), (44, "MARIA SOUZA"), (74, "102"), (94, "20082025"),
           (120, "000000000020000"), codes("BD")),
    detail(R, "0001", "00003", "B", (33, "RUA DAS FLORES 10")),
    detail(R, "0001", "00004", "A", (15, "000"), (21, "237"), (24, "00100"), (29, "1"),
           (30, "000000000777"), (42, "7"), (44, "COMERCIAL ABC"), (74, "103"), (94, "15082025"),
           (120, "000000000030000"), (155, "15082025"), codes("AG", "00")),
    detail(R, "0001", "00005", "A", (15, "000"), (21, "001"), (24, "00001"), (29, "1"),
           (30, "000000000001"), (42, "1"), (44, "NAO CADASTRADO"), (74, "999"), (94, "15082025"),
           (120, "000000000000100"), codes("00")),
    detail(R, "0001", "00006", "A", (15, "000"), (21, "001"), (24, "00002"), (29, "0"),
           (30, "000000000010"), (42, "0"), (44, "SEM DATA"), (74, "104"), (94, "00000000"),
           (120, "000000000000500"), codes("00")),
    trailer(R, "0001"),
    batch(R, "0002", "31"),
    detail(R, "0002", "00001", "J", (15, "000"), (18, BOLETO_341), (62, "JA RESPONDIDO"),
           (92, "10082025"), (100, "000000000001000"), (145, "15082025"),
           (153, "000000000001000"), (183, "105"), codes("00")),
    detail(R, "0002", "00002", "J", (16, "00"), (18, "52"), (20, "2"), (21, "012345678000195"),
           (36, "EMPRESA DEMO LTDA"), (132, "2"), (133, "0" * 15), (148, "SACADOR AVALISTA DE TESTE")),
    detail(R, "0002", "00003", "J", (15, "000"), (18, BOLETO_341), (62, "FORNECEDOR DE PAPEL LTDA"),
           (92, "10082025"), (100, "000000000015000"), (145, "16082025"),
           (153, "000000000015000"), (183, "106"), codes("00")),
    detail(R, "0002", "00004", "Z"),
    trailer(R, "0002"),
    batch(R, "0003", "16"),
    detail(R, "0003", "00001", "N", (15, "000"), (18, "107"), (58, "RECEITA FEDERAL DARF"),
           (88, "15082025"), (96, "000000000045678"), codes("00")),
    detail(R, "0003", "00002", "O", (15, "000"), (18, BILL_356), (62, "SANEAMENTO BASICO SA"),
           (92, "12082025"), (100, "15082025"), (108, "000000000008990"), (123, "108"),
           codes("BD")),
    trailer(R, "0003"),
    file_trailer(R),
])

# Itaú writes the key alone, S 20; segments O and N carry it at 175 and 196.
I = "341"
DIGITAVEL_341 = "341" + "0" * 17 + "1234" + "1234567" + "9" * 17
DIGITAVEL_836 = "836400000012345004810001234567890123456789012345"
assert len(DIGITAVEL_341) == len(DIGITAVEL_836) == 48
write("itau.ret", [
    header(I),
    detail(I, "0000", "00001", "A", (15, "000"), (18, "000"), (21, "341"), (24, "01234"), (29, "5"),
           (30, "000000012345"), (42, "6"), (44, "JOSÉ DA SILVA"), (74, "101"), (94, "14082025"),
           (102, "009"), (105, "0" * 15), (120, "000000000010000"), (155, "15082025"),
           (163, "000000000010050"), codes("00")),
    batch(I, "0001", "01"),
    detail(I, "0001", "00001", "A", (15, "000"), (18, "000"), (21, "001"), (24, "00999"), (29, "X"),
           (30, "000000054321"), (42, "0"), (44, "MARIA SOUZA"), (74, "102"), (94, "20082025"),
           (120, "000000000020000"), (155, "20082025"), (163, "000000000000000"), codes("BD")),
    detail(I, "0001", "00002", "B", (18, "1"), (19, "00012345678909"), (33, "RUA DAS FLORES 10")),
    detail(I, "0001", "00003", "A", (15, "000"), (21, "237"), (24, "00100"), (29, "1"),
           (30, "000000000777"), (42, "7"), (44, "COMERCIAL ABC"), (74, "103"), (94, "15082025"),
           (120, "000000000030000"), (155, "15082025"), (163, "000000000030000"),
           codes("AG", "IB")),
    detail(I, "0001", "00004", "A", (15, "000"), (21, "001"), (24, "00001"), (29, "1"),
           (30, "000000000001"), (42, "1"), (44, "NAO CADASTRADO"), (74, "999"), (94, "15082025"),
           (120, "000000000000100"), (155, "15082025"), (163, "000000000000100"), codes("00")),
    trailer(I, "0001"),
    batch(I, "0002", "30"),
    detail(I, "0002", "00001", "J", (15, "000"), (18, BOLETO_341), (62, "FORNECEDOR DE PAPEL LTDA"),
           (92, "10082025"), (100, "000000000015000"), (115, "0" * 15), (130, "000000000000250"),
           (145, "15082025"), (153, "000000000015250"), (168, "0" * 15), (183, "104"),
           codes("00")),
    # J-52: looked up with its text at 183,20, which is no number.
    detail(I, "0002", "00002", "J", (15, "000"), (18, "52"), (20, "2"), (21, "012345678000195"),
           (36, "EMPRESA DEMO LTDA"), (132, "2"), (133, "0" * 15), (148, "SACADOR AVALISTA DE TESTE")),
    detail(I, "0002", "00003", "J", (15, "000"), (18, BOLETO_341), (62, "JA RESPONDIDO"),
           (92, "10082025"), (100, "000000000001000"), (145, "15082025"),
           (153, "000000000001000"), (183, "105"), codes("00")),
    detail(I, "0002", "00004", "Z"),
    trailer(I, "0002"),
    batch(I, "0003", "13"),
    detail(I, "0003", "00001", "O", (15, "000"), (18, DIGITAVEL_341), (66, "SANEAMENTO BASICO SA"),
           (96, "12082025"), (104, "REA"), (107, "0" * 15), (122, "000000000008990"),
           (137, "15082025"), (145, "000000000008990"), (175, "106"), codes("00")),
    detail(I, "0003", "00002", "O", (15, "000"), (18, DIGITAVEL_836), (66, "COMPANHIA DE ENERGIA"),
           (96, "00000000"), (104, "REA"), (122, "000000000012345"), (137, "00000000"),
           (175, "107"), codes("BD")),
    trailer(I, "0003"),
    batch(I, "0004", "17"),
    # GPS (form 01): amounts of 14 at 44 and 86, the date at 100.
    detail(I, "0004", "00001", "N", (15, "000"), (18, "01"), (20, "2100"), (24, "082025"),
           (30, "12345678000195"), (44, "00000000012345"), (58, "0" * 14), (72, "0" * 14),
           (86, "00000000012345"), (100, "15082025"), (166, "INSS GPS"), (196, "108"),
           codes("BD")),
    trailer(I, "0004"),
    batch(I, "0005", "16"),
    # DARF (form 02): principal at 64, total at 106, due date at 120, payment date at 128.
    detail(I, "0005", "00001", "N", (15, "000"), (18, "02"), (20, "0220"), (24, "2"),
           (25, "12345678000195"), (39, "31072025"), (47, "0" * 17), (64, "00000000050000"),
           (78, "0" * 14), (92, "00000000001000"), (106, "00000000051000"), (120, "31072025"),
           (128, "15082025"), (166, "RECEITA FEDERAL"), (196, "109"), codes("00")),
    trailer(I, "0005"),
    file_trailer(I),
])

# Santander writes the key alone; its bank (1,3) is BANCO of every segment but A.
S = "033"
write("santander.ret", [
    header(S),
    detail(S, "0000", "00001", "A", (15, "000"), (21, "033"), (24, "01234"), (29, "5"),
           (30, "000000012345"), (42, "6"), (44, "JOSÉ DA SILVA"), (74, "101"), (94, "14082025"),
           (120, "000000000010000"), (155, "15082025"), (163, "000000000010050"), codes("00")),
    batch(S, "0001", "01"),
    detail(S, "0001", "00001", "A", (15, "000"), (21, "001"), (24, "00999"), (29, "X"),
           (30, "000000054321"), (42, "0"), (44, "MARIA SOUZA"), (74, "102"), (94, "20082025"),
           (120, "000000000020000"), (155, "20082025"), (163, "000000000000000"),
           codes("BD")),
    detail(S, "0001", "00002", "B", (33, "RUA DAS FLORES 10")),
    detail(S, "0001", "00003", "A", (15, "000"), (21, "237"), (24, "00100"), (29, "1"),
           (30, "000000000777"), (42, "7"), (44, "COMERCIAL ABC"), (74, "103"), (94, "15082025"),
           (120, "000000000030000"), (155, "15082025"), (163, "000000000030000"),
           codes("AG", "AC")),
    detail(S, "0001", "00004", "A", (15, "000"), (21, "001"), (24, "00001"), (29, "1"),
           (30, "000000000001"), (42, "1"), (44, "NAO CADASTRADO"), (74, "999"), (94, "15082025"),
           (120, "000000000000100"), (155, "15082025"), (163, "000000000000100"), codes("00")),
    trailer(S, "0001"),
    batch(S, "0002", "19"),
    detail(S, "0002", "00001", "I", (15, "000"), (33, "PREFEITURA MUNICIPAL DE SAO PAULO"),
           (113, "000000000007500"), (128, "15082025"), (136, "104"), codes("00")),
    trailer(S, "0002"),
    batch(S, "0003", "31"),
    detail(S, "0003", "00001", "J", (15, "000"), (18, BOLETO_341), (62, "JA RESPONDIDO"),
           (92, "10082025"), (100, "000000000001000"), (145, "15082025"),
           (153, "000000000001000"), (183, "105"), codes("00")),
    detail(S, "0003", "00002", "J", (16, "00"), (18, "52"), (20, "2"), (21, "012345678000195"),
           (36, "EMPRESA DEMO LTDA"), (132, "2"), (133, "0" * 15), (148, "SACADOR AVALISTA DE TESTE")),
    detail(S, "0003", "00003", "J", (15, "000"), (18, BOLETO_341), (62, "FORNECEDOR DE PAPEL LTDA"),
           (92, "10082025"), (100, "000000000015000"), (145, "15082025"),
           (153, "000000000015250"), (183, "106"), codes("00")),
    detail(S, "0003", "00004", "Z"),
    trailer(S, "0003"),
    batch(S, "0004", "11"),
    detail(S, "0004", "00001", "O", (15, "000"), (18, BILL_356), (62, "SANEAMENTO BASICO SA"),
           (92, "12082025"), (100, "15082025"), (108, "000000000008990"), (123, "107"),
           codes("00")),
    detail(S, "0004", "00002", "N", (15, "000"), (18, "108"), (58, "RECEITA FEDERAL DARF"),
           (88, "15082025"), (96, "000000000045678"), codes("00")),
    trailer(S, "0004"),
    file_trailer(S),
])

# HSBC: the file kind at 181 of the file header (0 payment confirmation); the service type of a
# batch at 10 ("50" a batch of transfers); amounts as an integer part and two decimals (A 122 and
# 133, J 155 and 166); the reference at A 074-089 and J 183-202; only the first code counts.
H = "399"


def hsbc_header(kind):
    return rec((1, H), (4, "0000"), (8, "0"), (18, "2"), (19, "12345678000195"),
               (73, "EMPRESA DEMO LTDA"), (143, "2"), (144, "15082025"), (164, "020"),
               (172, "CPG"), (181, kind))


def hsbc_batch(lote, servico, forma):
    return rec((1, H), (4, lote), (8, "1"), (9, "C"), (10, servico), (12, forma), (14, "020"))


def hsbc_a(lote, seq, reference, name, due, amount, cents, *fields):
    return detail(H, lote, seq, "A", (15, "000"), (44, name), (74, reference), (94, due),
                  (102, "R$"), (122, amount), (133, cents), (135, "N"), *fields)


write("hsbc.ret", [
    hsbc_header("0"),
    hsbc_batch("0001", "20", "01"),
    hsbc_a("0001", "00001", "101", "JOSÉ DA SILVA", "15082025", "00000000123", "45",
           (21, "399"), (24, "01234"), (30, "000000012345"), (42, "6"), codes("00", "AB")),
    detail(H, "0001", "00001", "B", (18, "1"), (19, "00012345678909"), (33, "RUA DAS FLORES 10")),
    # "BD" confirms only in a consistency file.
    hsbc_a("0001", "00002", "102", "MARIA SOUZA", "20082025", "00000000200", "00",
           (21, "001"), (24, "00999"), (30, "000000054321"), (42, "0"), codes("BD")),
    detail(H, "0001", "00002", "B", (18, "2"), (19, "12345678000195")),
    # Scheduled date zero: no status.
    hsbc_a("0001", "00003", "103", "COMERCIAL ABC", "00000000", "00000000300", "00",
           (21, "237"), (24, "00100"), (30, "000000000777"), (42, "7"), codes("00")),
    hsbc_a("0001", "00004", "999", "NAO CADASTRADO", "15082025", "00000000001", "00",
           (21, "399"), (24, "00001"), (30, "000000000001"), (42, "1"), codes("00")),
    hsbc_a("0001", "00005", "105", "JA RESPONDIDO", "15082025", "00000000010", "00",
           (21, "399"), (24, "00001"), (30, "000000000002"), (42, "2"), codes("00")),
    rec((1, H), (4, "0001"), (8, "5"), (18, "000010")),
    hsbc_batch("0002", "20", "31"),
    detail(H, "0002", "00001", "J", (15, "000"), (18, BOLETO_341), (62, "FORNECEDOR DE PAPEL LTDA"),
           (92, "10082025"), (102, "0000000015000"), (145, "15082025"), (155, "00000000150"),
           (166, "00"), (170, "0" * 13), (183, "104"), codes("00")),
    rec((1, H), (4, "0002"), (8, "5"), (18, "000003")),
    # Transfers: looked up at 074-089 whatever the segment; the J's text there sits inside the
    # name at 062-091.
    hsbc_batch("0003", "50", "03"),
    hsbc_a("0003", "00001", "201", "ANA LUCIA RAMOS", "15082025", "00000000075", "50",
           (21, "341"), (24, "00350"), (30, "000000012345"), (42, "6"), codes("00")),
    detail(H, "0003", "00002", "J", (15, "000"), (18, BOLETO_341), (62, "FAVORECIDO J"), (74, "202"),
           (92, "10082025"), (145, "15082025"), (155, "00000000099"), (166, "90"),
           (183, "104"), codes("00")),
    rec((1, H), (4, "0003"), (8, "5"), (18, "000004")),
    rec((1, H), (4, "9999"), (8, "9"), (18, "000003"), (24, "000018")),
])


# Unibanco: kind at 1, sub-kind of kind "2" at 65, each kind with its own positions (the reader's
# table); amounts of 13 digits with two decimals; dates DDMMYY, the tax record's YYMMDD.
def uni(*fields):
    return rec(*fields, width=500)


def uni_documento(sub, reference, *fields):
    return uni((1, "2"), (65, sub), (79, reference), *fields)


write("unibanco.ret", [
    uni((1, "0"), (2, "2"), (3, "RETORNO"), (10, "08"), (12, "CONTAS A PAGAR"),
        (67, "409UNIBANCO"), (85, "150825")),
    # Payment records: state "17" (processed), then "52" (not a payment record's state).
    uni((1, "1"), (165, "JOSÉ DA SILVA"), (195, "0456"), (199, "123456"), (205, "7"),
        (215, "409"), (273, "0000000101"), (376, "17"), (378, "150825"), (399, "140825"),
        (405, "0000000010000"), (488, "0000000010050")),
    uni((1, "1"), (165, "PEDRO ALVES"), (195, "0789"), (199, "000321"), (205, "X"),
        (215, "341"), (273, "0000012345"), (376, "52"), (378, "150825"), (399, "150825"),
        (405, "0000000000500"), (488, "0000000000500")),
    # Document records.
    uni_documento("1", "000000000000102", (44, "0341"), (48, "1234"), (52, "0000054321"),
                  (66, "0000000020000"), (106, "MARIA SOUZA"), (253, "200825"), (324, "5"),
                  (325, "X"), (351, "200825"), (376, "52")),
    uni_documento("2", "000000000000103", (44, "0237"), (48, "0100"), (52, "0000000777"),
                  (66, "0000000030000"), (106, "COMERCIAL ABC"), (253, "150825"), (324, "1"),
                  (325, "7"), (351, "150825"), (376, "52"), (384, "AB"), (386, "CD")),
    # Sub-kind 5: counted, never matched (item 104 answers the next line).
    uni_documento("5", "000000000000104", (44, "0237"), (66, "0000000015000")),
    # Bar-code records: state "52", then "17" with a code at 383 (the third).
    uni((1, "2"), (44, "0237"), (65, "9"), (66, "0000000015000"), (100, "150825"),
        (106, "FORNECEDOR DE PAPEL LTDA"), (231, "000000000000104"), (253, "100825"),
        (376, "52")),
    uni((1, "2"), (44, "0341"), (65, "9"), (66, "0000000008990"), (100, "150825"),
        (106, "SANEAMENTO BASICO SA"), (231, "000000000000106"), (253, "120825"),
        (376, "17"), (383, "XY")),
    # Tax records: DARF, GPS with a zero due date, and another tax; due dates YYMMDD.
    uni((1, "2"), (2, "0456"), (6, "123456"), (12, "7"), (13, "RECEITA FEDERAL"), (65, "6"),
        (66, "0000000045678"), (334, "1"), (351, "250815"), (357, "00000000107"), (376, "52")),
    uni((1, "2"), (2, "0456"), (6, "123456"), (12, "7"), (13, "INSS"), (65, "6"),
        (66, "0000000084520"), (334, "2"), (351, "000000"), (357, "00000000108"), (376, "52")),
    uni((1, "2"), (2, "0456"), (6, "123456"), (12, "7"), (13, "PREFEITURA"), (65, "6"),
        (66, "0000000001000"), (334, "3"), (351, "991231"), (357, "00000000109"), (376, "52")),
    # Already answered.
    uni_documento("1", "000000000000105", (44, "0409"), (66, "0000000001000"), (351, "150825"),
                  (376, "52")),
    uni((1, "9"), (2, "000012"), (8, "0000000220688")),
])


# The demo's Unibanco return (data/demo/unibanco_retorno.ret): the bank's answer to the demo
# payment 15 (paid on 15/03/2024), one record for each of its items with the item's key: paid,
# one DOC rejected (code 13), a credit order not yet processed (state 17), the three taxes, the
# Unibanco boleto as a payment record (the document less its rebate) and the Itaú boleto by its
# bar code; the transfer 1511 answers no payment item.
def uni_conta(sub, key, bank, agency, account, dv_agency, dv_account, name, amount, *fields):
    return uni_documento(sub, key.rjust(15, "0"), (44, bank), (48, agency), (52, account),
                         (66, amount), (106, name), (253, "150324"), (324, dv_agency),
                         (325, dv_account), (351, "150324"), *fields)


def uni_tributo(key, tributo, amount):
    return uni((1, "2"), (2, "0456"), (6, "123456"), (12, "7"),
               (13, "KEMTO INDUSTRIA E COMERCIO LTD"), (65, "6"), (66, amount), (334, tributo),
               (351, "240315"), (357, key.rjust(11, "0")), (376, "52"))


write("../../../data/demo/unibanco_retorno.ret", [
    uni((1, "0"), (2, "2"), (3, "RETORNO"), (10, "08"), (12, "CONTAS A PAGAR"), (26, "04561234567"),
        (37, "KEMTO INDUSTRIA E COMERCIO LTD"), (67, "409UNIBANCO"), (85, "150324")),
    uni_conta("1", "1501", "0341", "0350", "0000012345", " ", "6", "METALURGICA PAULISTA LTDA",
              "0000000100000", (376, "52")),
    uni_conta("1", "1502", "0237", "1234", "0123456789", "7", "5", "JOSE ANTONIO PEREIRA",
              "0000000020250", (376, "52")),
    uni_conta("2", "1503", "0409", "0123", "0000045678", "4", "3", "COMERCIO UNIAO LTDA",
              "0000000035000", (376, "52"), (384, "13")),
    uni_conta("3", "1504", "0409", "0123", "0000045678", "4", "3", "COMERCIO UNIAO LTDA",
              "0000000048000", (376, "17")),
    uni_conta("4", "1505", "0409", "0456", "0000076543", " ", "2", "DISTRIBUIDORA AURORA LTDA",
              "0000000012500", (376, "52")),
    uni_tributo("1506", "1", "0000000085000"),
    uni_tributo("1507", "1", "0000000150000"),
    uni_tributo("1508", "2", "0000000010000"),
    uni((1, "1"), (165, "DISTRIBUIDORA AURORA LTDA"), (195, "0456"), (199, "123456"), (205, "7"),
        (215, "409"), (273, "0000001509"), (376, "22"), (378, "150324"), (399, "150324"),
        (405, "0000000030000"), (488, "0000000029500")),
    uni((1, "2"), (44, "0341"), (65, "9"), (66, "0000000048000"), (100, "150324"),
        (106, "GRAFICA HORIZONTE LTDA"), (231, "000000000001510"), (253, "150324"),
        (376, "52")),
    uni_conta("3", "1511", "0341", "0350", "0000098765", " ", "1", "ANA LUCIA RAMOS",
              "0000000007500", (376, "52")),
    uni((1, "9"), (2, "000011"), (8, "0000000644750")),
])


# The demo's HSBC return (data/demo/hsbc_retorno.ret): the bank's payment confirmation of the
# demo payment 39 (paid on 15/03/2024), its batches as the remittance wrote them with the bank's
# fields filled in: the credits paid on their scheduled dates, the payment of modality 07
# rejected (code AG), the GPS and the boleto paid.
write("../../../data/demo/hsbc_retorno.ret", [
    hsbc_header("0"),
    hsbc_batch("0001", "20", "01"),
    hsbc_a("0001", "00001", "3901", "COMERCIAL ARAUJO & FILHOS LTDA", "12032024", "00000000103",
           "50", (21, "399"), (24, "00572"), (30, "000000456789"), (42, "3"), codes("00")),
    hsbc_a("0001", "00002", "3902", "EDITORA PAGINAS LTDA", "15032024", "00000001250", "00",
           (21, "399"), (24, "01190"), (30, "000002233445"), (42, "7"), codes("00")),
    rec((1, H), (4, "0001"), (8, "5"), (18, "000006")),
    hsbc_batch("0002", "20", "07"),
    hsbc_a("0002", "00001", "3903", "GRAFICA ALIANCA LTDA", "15032024", "00000001234", "50",
           (18, "018"), (21, "237"), (24, "00000"), (30, "111111111111"), (42, "1"),
           codes("AG")),
    rec((1, H), (4, "0002"), (8, "5"), (18, "000004")),
    hsbc_batch("0003", "01", "31"),
    detail(H, "0003", "00001", "J", (15, "000"), (18, "34197965400000500001091234567812345678901230"),
           (62, "DISTRIBUIDORA BOM PRECO LTDA"), (92, "13032024"), (102, "0000000050000"),
           (117, "0000000002000"), (145, "15032024"), (155, "00000000490"), (166, "50"),
           (170, "0" * 13), (183, "3905"), codes("00")),
    rec((1, H), (4, "0003"), (8, "5"), (18, "000003")),
    hsbc_batch("0004", "22", "34"),
    hsbc_a("0004", "00001", "3904", "RECEITA FEDERAL DO BRASIL", "10032024", "00000000863", "60",
           (21, "399"), (24, "00000"), (30, "000000000000"), (42, "0"), codes("00")),
    rec((1, H), (4, "0004"), (8, "5"), (18, "000005")),
    rec((1, H), (4, "9999"), (8, "9"), (18, "000004"), (24, "000015")),
])
