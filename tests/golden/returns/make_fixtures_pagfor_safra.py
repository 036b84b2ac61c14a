#!/usr/bin/env python3
"""Writes the Bradesco Pag-For and Safra return files: the reader tests' fixtures (pagfor.ret,
safra.ret) and the demo's bank answers to the demo payments 141 (Pag-For) and 143 (Safra)
(data/demo/pagfor_retorno.ret, safra_retorno.ret).

Each record is written field by field from the readers' record tables: a field is (position,
text), positions 1-based; every other position is a blank. The demo answers keep the positions
of the remittance records (tests/golden/pagfor_v1.rem, safra.rem) that the readers do not read
and fill in the bank's fields. Files are Windows-1252 with CR LF. Run it from this folder after
changing a record; the tests hold the expected rows, worked out by hand from these fields.
"""

import os


def rec(width, *fields, base=None):
    line = list(base) if base is not None else [" "] * width
    assert len(line) == width
    for pos, text in fields:
        for i, ch in enumerate(text):
            at = pos - 1 + i
            assert at < width, (pos, text)
            if base is None:
                assert line[at] in (" ", ch), f"overlap at {at + 1}: {pos} {text!r}"
            line[at] = ch
    return "".join(line)


def write(path, lines):
    with open(path, "wb") as f:
        for line in lines:
            f.write(line.encode("cp1252") + b"\r\n")


def read(path):
    return open(path, "rb").read().decode("cp1252").split("\r\n")[:-1]


# ------------------------------------------------------------------------------------------------
# Bradesco Pag-For, 500 positions.

def pf(*fields, base=None):
    return rec(500, *fields, base=base)


def pf_header(kind):
    return pf((1, "0"), (2, "00123456"), (10, "2"), (11, "011222333000181"),
              (26, "KEMTO INDUSTRIA E COMERCIO LTDA"), (66, "20"), (68, kind), (69, "00141"),
              (74, "00001"), (79, "20250815"), (87, "102030"), (495, "000001"))


def pf_codes(*cs):
    return (279, "".join(c.ljust(2) for c in cs))


def pf_line(seq, reference, forma, codes, pagamento="20250815", vencimento="20250814",
            documento=("00000100", "00"), pago=("0000000000100", "50"), *extra):
    return pf((1, "1"), (2, "1"), (3, "000390533447050"), (18, "JOSÉ CARLOS MENDONÇA"),
              (96, "237"), (99, "02345"), (104, "6"), (105, "0000000012345"), (118, "7 "),
              (120, reference), (166, vencimento), (174, "20250801"),
              (195, documento[0]), (203, documento[1]), (205, pago[0]), (218, pago[1]),
              (250, "01"), (264, forma), (266, pagamento), pf_codes(*codes),
              (416, "NF " + seq), (495, seq.rjust(6, "0")), *extra)


def pf_trailer(seq):
    return pf((1, "9"), (2, seq.rjust(6, "0")), (8, "00000000000100000"),
              (495, seq.rjust(6, "0")))


# A scheduling confirmation (kind 1): scheduled, "HF" (judged by the payment rule), rejected, an
# unknown item, an answered item, tracked titles (a hit with an item, an unknown tracking code, a
# hit whose modality has no item), a transfer, a line without payment date, a line without kind.
write("pagfor.ret", [
    pf_header("1"),
    pf_line("101", "D101", "01", ["BD"]),
    pf_line("102", "D102", "03", ["HF", "BD"], "20250816", "20250816",
            ("00000200", "00"), ("0000000000199", "90")),
    pf_line("103", "D103", "05", ["AG", "JB"], "20250815", "00000000"),
    pf_line("999", "D999", "01", ["BD"]),
    pf_line("105", "D105", "01", ["BD"]),
    pf_line("106", "0237202403150001", "30", ["HA"], "20250815", "20250820",
            ("00000075", "00"), ("0000000000075", "00")),
    pf_line("107", "0999999999999999", "30", ["BD"]),
    pf_line("108", "0341202403150009", "30", ["BD"]),
    pf_line("109", "T201", "01", ["BD"], "20250815", "20250815",
            ("00000000", "00"), ("0000000005000", "00")),
    pf_line("110", "D106", "01", ["BD"], "00000000", "00000000"),
    pf_line("111", "0000000000000108", "01", ["BD"]),
    pf_trailer("12"),
])

# The demo's answer to payment 141 (tests/golden/pagfor_v1.rem): a payment confirmation (kind
# 2) in which the bank paid every item on 15/03/2024 ("BW") but the DOC of item 14103, which it
# refused ("JB", an invalid account).
remessa = read(os.path.join("..", "pagfor_v1.rem"))
answer = [pf(((68, "2")), (106, " "), base=remessa[0])]
for line in remessa[1:-1]:
    codes = ["JB"] if line[119:135].strip() == "D14103" else ["BW"]
    answer.append(pf(pf_codes(*codes), base=line))
answer.append(remessa[-1])
write(os.path.join("..", "..", "..", "data", "demo", "pagfor_retorno.ret"), answer)


# ------------------------------------------------------------------------------------------------
# Safra, 400 positions.

def sf(*fields):
    return rec(400, *fields)


def sf_header(remessa="2"):
    return sf((1, "0"), (2, remessa), (3, "RETORNO"), (10, "11"), (12, "PAGTOS FORNECED"),
              (27, "22334455"), (38, "0000019"), (47, "KEMTO INDUSTRIA E COMERCIO LTD"),
              (77, "422"), (80, "BANCO SAFRA"), (95, "150825"), (395, "000001"))


def sf_line(seq, flag, key, kind, occurrence, *fields, vencimento="140825"):
    return sf((1, "1"), (2, "02"), (4, "11222333000181"), (18, "22334455"), (29, "0000019"),
              (38, flag), (39, key.rjust(24, "0")), (63, "62018473000173"), (77, "NF "),
              (80, "NF " + seq), (108, kind), (109, occurrence), (147, vencimento),
              (296, "ATACADISTA RIO CLARO LTDA"), (395, seq.rjust(6, "0")), *fields)


def sf_l(seq, key, occurrence, *fields, vencimento="140825"):
    # A payment to an account with a document: bank 341, agency 350, account 45678.
    return sf_line(seq, "D", key, "L", occurrence, (153, "0000000010000"), (218, "0000000010050"),
                   (247, "341"), (250, "0000350"), (260, "0000045678"), (385, "150825"), *fields,
                   vencimento=vencimento)


def sf_rejected(seq, key, occurrence, *fields):
    # A refused payment of kind "L": its error list (169-273) covers the amount paid (218) and the
    # account (247-269), which are blank.
    return sf_line(seq, "D", key, "L", occurrence, (153, "0000000010000"), (385, "150825"),
                   *fields)


def sf_trailer(seq):
    return sf((1, "9"), (125, "000000000010000"), (395, seq.rjust(6, "0")))


# Paid, rejected with two and with three codes in the error list, a bar-code payment rejected
# with "11" (not looked up), a bar-code payment, a credit to an account (never a status),
# reference 0, a transfer, an occurrence outside the rejection list.
write("safra.ret", [
    sf_header(),
    sf_l("2", "101", "00"),
    sf_rejected("3", "102", "12", (166, "AB1"), (169, "CD2EF3")),
    sf_rejected("4", "103", "12", (166, "AB1"), (169, "CD2EF3GH4")),
    sf_line("5", "D", "104", "K", "11", (358, "0000000007500"), (371, "150825")),
    sf_line("6", "D", "106", "K", "00", (358, "0000000007500"), (371, "160825")),
    sf_line("7", "D", "107", "C", "00", (127, "237"), (153, "0000000030000"), (346, "0000567"),
            (353, "0000011223")),
    sf_l("8", "0", "00"),
    sf_line("9", "T", "201", "L", "00", (121, "000000000000201"), (153, "0000000500000"),
            (218, "0000000500000"), (247, "001"), (250, "0003064"), (260, "0000001234"),
            (385, "150825")),
    sf_l("10", "108", "BD", vencimento="000000"),
    sf_trailer("11"),
])


# The demo's answer to payment 143 (tests/golden/safra.rem): the TED paid as a payment to an
# account with a document, the cheque refused ("12" with the error list "003"), the boleto paid
# by its bar code; each line from the reader's record table with the remittance's reference,
# supplier, title, dates and amounts.
remessa = read(os.path.join("..", "safra.rem"))
answer = [sf_header()]
for line in remessa[1:-1]:
    common = [(1, "1"), (38, line[37]), (39, line[38:62]), (63, line[62:76]),
              (77, line[76:79]), (80, line[79:89]), (147, line[120:126]),
              (296, line[263:293]), (395, line[394:400])]
    modalidade = line[139:142].strip()
    if modalidade == "COB":
        answer.append(sf(*common, (108, "K"), (109, "00"), (358, line[366:379]),
                         (371, line[360:366])))
        continue
    if modalidade == "CHQ":
        # Refused: the error list at 166 and 169, no amount paid and no account (the list's
        # positions).
        answer.append(sf(*common, (108, "L"), (109, "12"), (153, line[126:139]), (166, "003"),
                         (385, line[360:366])))
        continue
    answer.append(sf(*common, (108, "L"), (109, "00"), (153, line[126:139]),
                     (218, line[366:379]), (247, line[142:145]), (250, line[145:152]),
                     (260, line[155:165]), (385, line[360:366])))
answer.append(sf_trailer(remessa[-1][394:400]))
write(os.path.join("..", "..", "..", "data", "demo", "safra_retorno.ret"), answer)
