#!/usr/bin/env python3
"""Writes the collection-file golden files and the return fixtures of the boleto engine's tests.

Remittances: every record below is listed field by field from the record tables of the layouts
(CNAB 400 of banks 341 and 653, CNAB 240 and CNAB 400 of bank 104), each field's text typed as
the table says it must read for the title at hand (fitted, upper-cased, accents folded, amounts
in cents). The helpers only join, pad and check positions; nothing here shares code with the
writers. The titles are those of tests/boleto/cobranca_fixture.h.

Returns: records written from the banks' return layouts, a field being (position, text) and
every other position a blank; the tests hold the titles expected from them, worked out by hand.

Run it from anywhere after changing a record:  python3 tests/golden/cobranca/make_golden.py
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
DEMO = os.path.join(HERE, "..", "..", "..", "data", "demo", "cobranca")


def b(n):
    return " " * n


def z(n):
    return "0" * n


def rec(fields, length):
    """A remittance record from ("aaa-bbb", text) fields that must run 1 to length."""
    line = ""
    for pos, text in fields:
        a, e = (int(x) for x in pos.split("-"))
        assert a == len(line) + 1, (pos, len(line))
        assert len(text) == e - a + 1, (pos, repr(text), len(text))
        line += text
    assert len(line) == length, len(line)
    return line


def put(length, *fields):
    """A return record from (position, text) fields; the rest are blanks."""
    line = [" "] * length
    for pos, text in fields:
        for i, ch in enumerate(text):
            at = pos - 1 + i
            assert at < length, (pos, text)
            assert line[at] == " " or line[at] == ch, f"overlap at {at + 1}: {pos} {text!r}"
            line[at] = ch
    return "".join(line)


def m11(digits):
    """Modulus 11 with weights 2 to 9 from the right: 11 - r, or 0 when r is 0 or 1."""
    s, w = 0, 2
    for d in reversed(digits):
        s += int(d) * w
        w = 2 if w == 9 else w + 1
    r = s % 11
    return "0" if r < 2 else str(11 - r)


def write(path, lines, encoding="cp1252", bom=b""):
    with open(path, "wb") as f:
        f.write(bom)
        for line in lines:
            f.write(line.encode(encoding) + "\r\n".encode(encoding))


# ---- CNAB 400 of banks 341 and 653: two titles ----------------------------------------------

CEDENTE = "KEMTO INDUSTRIA E COMERCIO LTD"  # "Kemto Indústria e Comércio Ltda" cut to 30


def cnab400_341(banco, nome_banco):
    header = rec([
        ("001-011", "01REMESSA01"), ("012-026", "COBRANCA" + b(7)), ("027-030", "0057"),
        ("031-032", "00"), ("033-037", "12345"), ("038-038", "6"), ("039-046", b(8)),
        ("047-076", CEDENTE), ("077-079", banco), ("080-094", nome_banco),
        ("095-100", "050325"), ("101-394", b(294)), ("395-400", "000001"),
    ], 400)
    conta = [
        ("001-001", "1"), ("002-003", "02"), ("004-017", "11222333000181"), ("018-021", "0057"),
        ("022-023", "00"), ("024-028", "12345"), ("029-029", "6"), ("030-037", b(8)),
    ]
    # Registration; interest 1,2350 is 123.5 cents (to the even: 124), IOF 0,1250 is 12.5 cents
    # (to the even: 12); no discount date; a postal code of 4 digits, a state of one letter.
    t1 = rec(conta + [
        ("038-062", "NF 1234/1" + b(16)), ("063-070", "12345678"), ("071-083", z(13)),
        ("084-086", "109"), ("087-107", b(21)), ("108-108", "I"), ("109-110", "01"),
        ("111-120", "1234/1" + b(4)), ("121-126", "100425"), ("127-139", "0000000123456"),
        ("140-142", banco), ("143-147", z(5)), ("148-149", "01"), ("150-150", "A"),
        ("151-156", "010325"), ("157-160", b(4)), ("161-173", "0000000000124"),
        ("174-179", "000000"), ("180-192", z(13)), ("193-205", "0000000000012"),
        ("206-218", z(13)), ("219-220", "01"), ("221-234", "00012345678909"),
        ("235-264", "JOSE CONCEICAO" + b(16)), ("265-274", b(10)),
        ("275-314", "RUA DAS FLORES 100 APTO 12" + b(14)), ("315-326", "JARDIM PAULI"),
        ("327-334", "12340000"), ("335-349", "SAO PAULO" + b(6)), ("350-351", " S"),
        ("352-394", b(43)), ("395-400", "000002"),
    ], 400)
    # Write-off; a species without a code of its own (cheque: 99), no document date (the date 0
    # is 30/12/1899), a discount until 05/03/2025, an address cut to 40.
    t2 = rec(conta + [
        ("038-062", b(25)), ("063-070", "87654321"), ("071-083", z(13)), ("084-086", "109"),
        ("087-107", b(21)), ("108-108", "I"), ("109-110", "02"), ("111-120", b(10)),
        ("121-126", "200525"), ("127-139", "0000000010000"), ("140-142", banco),
        ("143-147", z(5)), ("148-149", "99"), ("150-150", "N"), ("151-156", "301299"),
        ("157-160", b(4)), ("161-173", z(13)), ("174-179", "050325"),
        ("180-192", "0000000000500"), ("193-205", z(13)), ("206-218", "0000000000250"),
        ("219-220", "02"), ("221-234", "12345678000195"),
        ("235-264", "COMERCIAL ABC LTDA" + b(12)), ("265-274", b(10)),
        ("275-314", "AVENIDA BRIGADEIRO FARIA LIMA 1234 CONJU"), ("315-326", "ITAIM BIBI  "),
        ("327-334", "00000000"), ("335-349", b(15)), ("350-351", "SP"), ("352-394", b(43)),
        ("395-400", "000003"),
    ], 400)
    trailer = rec([("001-001", "9"), ("002-394", b(393)), ("395-400", "000004")], 400)
    return [header, t1, t2, trailer]


# ---- CNAB 240 of bank 104: one title ----------------------------------------------------------

DV104 = m11("01234" + "000012345678")
assert DV104 == "5"  # worked out by hand: 226 mod 11 = 6, 11 - 6


def cnab240_104(teste):
    arquivo = rec([
        ("001-003", "104"), ("004-007", "0000"), ("008-008", "0"), ("009-017", b(9)),
        ("018-018", "2"), ("019-032", "11222333000181"), ("033-048", "0000000000123456"),
        ("049-052", b(4)), ("053-057", "01234"), ("058-058", "5"), ("059-070", "000012345678"),
        ("071-071", "9"), ("072-072", DV104), ("073-102", CEDENTE),
        ("103-132", "CAIXA ECONOMICA FEDERAL" + b(7)), ("133-142", b(10)), ("143-143", "1"),
        ("144-151", "05032025"), ("152-157", "102030"), ("158-163", "000042"),
        ("164-166", "030"), ("167-171", z(5)), ("172-191", b(20)),
        ("192-211", "REMESSA-TESTE" + b(7) if teste else b(20)), ("212-240", b(29)),
    ], 240)
    lote = rec([
        ("001-003", "104"), ("004-007", "0001"), ("008-008", "1"), ("009-009", "R"),
        ("010-011", "01"), ("012-013", "00"), ("014-016", "020"), ("017-017", " "),
        ("018-018", "2"), ("019-033", "011222333000181"), ("034-049", "0000000000123456"),
        ("050-053", b(4)), ("054-058", "01234"), ("059-059", "5"), ("060-071", "000012345678"),
        ("072-072", "9"), ("073-073", DV104), ("074-103", CEDENTE), ("104-183", b(80)),
        ("184-191", "00000042"), ("192-199", "05032025"), ("200-240", b(41)),
    ], 240)
    # Interest 1,50 a day from 10/04/2025; a discount of 10,00 without its date; protest 5 days
    # and write-off 30 days after the due date (10/04/2025).
    p = rec([
        ("001-003", "104"), ("004-007", "0001"), ("008-008", "3"), ("009-013", "00001"),
        ("014-014", "P"), ("015-015", " "), ("016-017", "01"), ("018-022", "01234"),
        ("023-023", "5"), ("024-035", "000012345678"), ("036-036", "9"), ("037-037", DV104),
        ("038-040", b(3)), ("041-042", "14"), ("043-057", "000000012345678"),
        ("058-058", "1"), ("059-059", "1"),
        ("060-060", "1"), ("061-062", "22"), ("063-073", "00000NF1234"), ("074-077", b(4)),
        ("078-085", "10042025"), ("086-100", "000000000321045"), ("101-105", z(5)),
        ("106-106", " "), ("107-108", "02"), ("109-109", "N"), ("110-117", "01032025"),
        ("118-118", "1"), ("119-126", "10042025"), ("127-141", "000000000000150"),
        ("142-142", "1"), ("143-150", z(8)), ("151-165", "000000000001000"),
        ("166-180", z(15)), ("181-195", "000000000000050"), ("196-220", "NF1234" + b(19)),
        ("221-221", "1"), ("222-223", "05"), ("224-224", "1"), ("225-227", "030"),
        ("228-229", "09"), ("230-240", b(11)),
    ], 240)
    q = rec([
        ("001-003", "104"), ("004-007", "0001"), ("008-008", "3"), ("009-013", "00002"),
        ("014-014", "Q"), ("015-015", " "), ("016-017", "01"), ("018-018", "9"),
        ("019-033", "000012345678909"), ("034-073", "JOSE CONCEICAO" + b(26)),
        ("074-113", "RUA DAS FLORES 100 APTO 12" + b(14)), ("114-128", "JARDIM PAULISTA"),
        ("129-136", "01310100"), ("137-151", "SAO PAULO" + b(6)), ("152-153", "SP"),
        ("154-154", "0"), ("155-169", z(15)), ("170-240", b(71)),
    ], 240)
    trailer_lote = rec([
        ("001-003", "104"), ("004-007", "0001"), ("008-008", "5"), ("009-017", b(9)),
        ("018-023", "000004"), ("024-046", z(23)), ("047-069", b(23)), ("070-092", z(23)),
        ("093-240", b(148)),
    ], 240)
    trailer_arquivo = rec([
        ("001-003", "104"), ("004-007", "9999"), ("008-008", "9"), ("009-017", b(9)),
        ("018-023", "000001"), ("024-029", "000006"), ("030-240", b(211)),
    ], 240)
    return [arquivo, lote, p, q, trailer_lote, trailer_arquivo]


# ---- CNAB 400 of bank 104: two titles -----------------------------------------------------------

DV_151 = m11("14000000000000151")
DV_1 = m11("00000000000000001")
# by hand: 1*2 + 5*3 + 1*4 + 4*9 + 1*2 = 59, 59 mod 11 = 4, 11 - 4; 2 mod 11 = 2, 11 - 2
assert (DV_151, DV_1) == ("7", "9")
# by hand: 1*2 + 4*9 + 1*2 = 40, 40 mod 11 = 7, 11 - 7 (the digit its boleto prints)
assert m11("14000000000000001") == "4"


def cnab400_104():
    header = rec([
        ("001-011", "01REMESSA01"), ("012-026", "COBRANCA" + b(7)), ("027-030", "1234"),
        ("031-041", "00012345678"), ("042-042", "9"), ("043-046", b(4)), ("047-076", CEDENTE),
        ("077-079", "104"), ("080-094", "C ECON FEDERAL "), ("095-100", "050325"),
        ("101-389", b(289)), ("390-394", "00042"), ("395-400", "000001"),
    ], 400)
    conta = [
        ("001-001", "1"), ("002-003", "02"), ("004-017", "11222333000181"), ("018-021", "1234"),
        ("022-032", "00012345678"), ("033-033", "9"), ("034-035", b(2)), ("036-037", "00"),
    ]
    # Two instruction lines: the first, two blanks for its line end, the start of the second.
    t1 = rec(conta + [
        ("038-055", "NF 5678" + b(11)), ("056-057", "14"), ("058-072", "000000000000151"),
        ("073-073", DV_151),
        ("074-076", b(3)), ("077-106", "PAGAR ATE O VENCIMENTO  NAO RE"), ("107-108", "01"),
        ("109-110", "01"), ("111-120", "NF 5678" + b(3)), ("121-126", "050625"),
        ("127-139", "0000000321045"), ("140-142", "104"), ("143-147", z(5)),
        ("148-149", "09"), ("150-150", "N"), ("151-156", "010325"), ("157-160", b(4)),
        ("161-218", z(58)), ("219-220", "01"), ("221-234", "00012345678909"),
        ("235-274", "JOSE CONCEICAO" + b(26)), ("275-314", "RUA DAS FLORES 100 APTO 12" + b(14)),
        ("315-326", "JARDIM PAULI"), ("327-334", "13101000"), ("335-349", "SAO PAULO" + b(6)),
        ("350-351", "SP"), ("352-367", z(16)), ("368-389", b(22)), ("390-393", "0000"),
        ("394-394", "1"), ("395-400", "000002"),
    ], 400)
    # 99,9950 is 9 999.5 cents: to the even, 10 000.
    t2 = rec(conta + [
        ("038-055", b(18)), ("056-057", "00"), ("058-072", "000000000000001"),
        ("073-073", DV_1), ("074-076", b(3)),
        ("077-106", b(30)), ("107-108", "00"), ("109-110", "01"), ("111-120", b(10)),
        ("121-126", "010725"), ("127-139", "0000000010000"), ("140-142", "104"),
        ("143-147", z(5)), ("148-149", "09"), ("150-150", "N"), ("151-156", "301299"),
        ("157-160", b(4)), ("161-218", z(58)), ("219-220", "03"), ("221-234", z(14)),
        ("235-274", b(40)), ("275-314", b(40)), ("315-326", b(12)), ("327-334", z(8)),
        ("335-349", b(15)), ("350-351", " S"), ("352-367", z(16)), ("368-389", b(22)),
        ("390-393", "0000"), ("394-394", "1"), ("395-400", "000003"),
    ], 400)
    trailer = rec([("001-001", "9"), ("002-394", b(393)), ("395-400", "000004")], 400)
    return [header, t1, t2, trailer]


# ---- Returns ------------------------------------------------------------------------------------

def header400(banco, nome_cedente, data, numero_at, numero):
    return put(400, (1, "02RETORNO01COBRANCA"), (47, nome_cedente), (77, banco),
               (80, "BANCO"), (95, data), (numero_at, numero), (395, "000001"))


def detalhe341(seq, ocorrencia, nosso, valor, especie="01", credito="000000", **extra):
    f = [(1, "1"), (2, "02"), (4, "11222333000181"), (18, "0057"), (24, "12345"), (29, "6"),
         (38, extra.get("seu", "")), (63, nosso), (83, "109"), (109, ocorrencia),
         (153, valor), (174, especie), (176, extra.get("despesa", "0" * 13)),
         (215, extra.get("iof", "0" * 13)), (228, extra.get("abatimento", "0" * 13)),
         (241, extra.get("desconto", "0" * 13)), (267, extra.get("mora", "0" * 13)),
         (280, extra.get("outros", "0" * 13)), (296, credito),
         (325, extra.get("sacado", "")), (395, seq)]
    return put(400, *f)


def retorno_341(banco):
    return [
        header400(banco, "KEMTO INDUSTRIA E COMERCIO", "150325", 109, "00007"),
        # Paid: 100,50 less 2,50 of expenses plus 1,00 of interest, credited on 17/03/2025.
        detalhe341("000002", "06", "12345678", "0000000010050", credito="170325",
                   seu="NF 1234/1", despesa="0000000000250", mora="0000000000100",
                   sacado="JOSE CONCEICAO"),
        # Registration confirmed: no credit date (zeros); a species left blank.
        detalhe341("000003", "02", "87654321", "0000000010000", especie="  ",
                   sacado="COMERCIAL ABC LTDA"),
        # Refused, a species without a code (99), other credits written short with blanks.
        detalhe341("000004", "03", "11111111", "0000000000100", especie="99",
                   outros="        12345", credito="311299"),
        put(400, (1, "9"), (395, "000005")),
    ]


# The nosso número comes back where segment P registered it: 17 digits at 041-057, inside the
# FEBRABAN "Identificação do Título no Banco" (038-057), whose 038-040 stay blank.
def t104(seq, ocorrencia, nosso, seu, vencimento, valor, **extra):
    assert len(nosso) == 17, nosso
    return put(240, (1, "104"), (4, extra.get("lote", "0001")), (8, "3"), (9, seq), (14, "T"),
               (16, ocorrencia), (41, nosso), (59, seu), (74, vencimento), (82, valor),
               (133, extra.get("tipo", "1")), (134, extra.get("cpf", "000012345678909")),
               (149, extra.get("sacado", "")), (199, extra.get("despesa", "0" * 15)),
               (214, extra.get("motivo", "")))


def u104(seq, **extra):
    return put(240, (1, "104"), (4, extra.get("lote", "0001")), (8, "3"), (9, seq), (14, "U"),
               (18, extra.get("mora", "0" * 15)), (33, extra.get("desconto", "0" * 15)),
               (48, extra.get("abatimento", "0" * 15)), (63, extra.get("iof", "0" * 15)),
               (108, extra.get("outras", "0" * 15)), (123, extra.get("outros", "0" * 15)),
               (146, extra.get("credito", "00000000")))


def retorno_104_cnab240():
    header = put(240, (1, "104"), (4, "0000"), (8, "0"), (18, "2"), (19, "11222333000181"),
                 (33, "0000000000123456"), (53, "01234"), (58, "5"), (59, "000012345678"),
                 (71, "9"), (72, "5"), (73, "KEMTO INDUSTRIA E COMERCIO"),
                 (103, "CAIXA ECONOMICA FEDERAL"), (143, "2"), (144, "15032025"),
                 (158, "000042"), (164, "040"))

    def lote(n):
        return put(240, (1, "104"), (4, n), (8, "1"), (9, "T"), (10, "01"), (14, "040"),
                   (184, "00000042"), (192, "15032025"))

    def trailer_lote(n, count):
        return put(240, (1, "104"), (4, n), (8, "5"), (18, count))

    return [
        header, lote("0001"),
        # The demo's first Caixa title (data/demo/cobranca/remessa_104.ini, [nf_5678]) paid, with
        # its U: interest 1,00, discount 0,50, credited on 17/03/2025.
        t104("00001", "06", "14000000000000151", "NF 5678    ", "05062025", "000000000321045",
             sacado="JOSE CONCEICAO", despesa="000000000000250"),
        u104("00002", mora="000000000000100", desconto="000000000000050",
             outras="            300", credito="17032025"),
        # The demo's second title ([nf_5679]) refused, without its U: the next T is a title of
        # its own.
        t104("00003", "03", "14000000000000001", "NF 5679    ", "01072025", "000000000009999",
             tipo="2", cpf="012345678000195", sacado="COMERCIAL ABC LTDA", motivo="0A0B0C0D0E"),
        # A segment this reader does not know: passed over, it ends the title being filled.
        put(240, (1, "104"), (4, "0001"), (8, "3"), (9, "00004"), (14, "Y"), (16, "01")),
        # A U without a T before it: a title of its own, with nothing of the refused one.
        u104("00005", abatimento="000000000001000", credito="00000000"),
        trailer_lote("0001", "000007"),
        # A second batch; its title's number of five digits, zeros in front of it.
        lote("0002"),
        t104("00001", "02", "00000000000054321", "NF5432     ", "30062025", "000000000050000",
             lote="0002", tipo="3", sacado="ORGAO PUBLICO"),
        u104("00002", lote="0002", iof="000000000000038", outros="000000000000020"),
        trailer_lote("0002", "000004"),
        put(240, (1, "104"), (4, "9999"), (8, "9"), (18, "000002"), (24, "000013")),
    ]


# The nosso número comes back where the remittance's detail registered it: 17 digits at 056-072
# and their digit at 073, the seu número in the 18 positions before them (038-055).
def detalhe104(seq, ocorrencia, nosso, valor, credito="000000", **extra):
    assert len(nosso) == 17 and len(extra.get("seu", "")) <= 18, nosso
    return put(400, (1, "1"), (2, extra.get("tipo", "02")), (4, "11222333000181"), (18, "1234"),
               (22, "00012345678"), (33, "9"), (38, extra.get("seu", "")), (56, nosso),
               (73, m11(nosso)),
               (80, ocorrencia), (107, "01"), (153, valor),
               (176, extra.get("despesa", "0" * 13)), (215, "0" * 13),
               (228, "0" * 13), (241, "0" * 13), (267, extra.get("mora", "0" * 13)),
               (280, extra.get("outros", "0" * 13)), (294, credito),
               (325, extra.get("sacado", "")), (395, seq))


def retorno_104_cnab400():
    return [
        header400("104", "KEMTO INDUSTRIA E COMERCIO", "150325", 390, "00042"),
        # The demo's first Caixa title ([nf_5678]) paid on 17/03/2025 (occurrence 021): 3 210,45
        # less 1,20 of expenses.
        detalhe104("000002", "021", "14000000000000151", "0000000321045", credito="170325",
                   seu="NF 5678", despesa="0000000000120", sacado="JOSE CONCEICAO"),
        # The second ([nf_5679]) refused (099): the code is also the reason.
        detalhe104("000003", "099", "14000000000000001", "0000000009999", tipo="03"),
        put(400, (1, "9"), (395, "000004")),
    ]


def main():
    write(os.path.join(HERE, "cnab400_341.rem"), cnab400_341("341", "BANCO ITAU S.A."))
    write(os.path.join(HERE, "cnab400_653.rem"), cnab400_341("653", "BANCO INDUSVAL "))
    write(os.path.join(HERE, "cnab240_104.rem"), cnab240_104(False))
    write(os.path.join(HERE, "cnab240_104_teste.rem"), cnab240_104(True))
    write(os.path.join(HERE, "cnab400_104.rem"), cnab400_104())
    write(os.path.join(HERE, "retorno_341.ret"), retorno_341("341"))
    write(os.path.join(HERE, "retorno_104_cnab240.ret"), retorno_104_cnab240())
    write(os.path.join(HERE, "retorno_104_cnab400.ret"), retorno_104_cnab400())
    # The same 341 return as the bank's portal may save it: UTF-16 with its signature and LF
    # ends, a payer's name with an accent.
    utf16 = retorno_341("341")
    utf16[1] = utf16[1].replace("JOSE CONCEICAO", "JOSÉ CONCEIÇÃO")
    with open(os.path.join(HERE, "retorno_341_utf16.ret"), "wb") as f:
        f.write(b"\xff\xfe")
        for line in utf16:
            f.write((line + "\n").encode("utf-16-le"))
    # The demo's returns, answering the demo's remittances.
    if os.path.isdir(DEMO):
        write(os.path.join(DEMO, "retorno_341.ret"), retorno_341("341"))
        write(os.path.join(DEMO, "retorno_653.ret"), retorno_341("653"))
        write(os.path.join(DEMO, "retorno_104_cnab240.ret"), retorno_104_cnab240())
        write(os.path.join(DEMO, "retorno_104_cnab400.ret"), retorno_104_cnab400())


main()
