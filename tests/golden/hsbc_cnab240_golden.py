#!/usr/bin/env python3
"""Writes the HSBC CNAB 240 golden files from records listed field by field: the demo payment 39
(hsbc_cnab240.rem) and its first batch alone, two credits of modality 01 (hsbc_credito.rem).

Every record below is written out from the layout tables by hand: each field's positions and its
text as the table says it must read for the item at hand. The helpers only pad and check; nothing
here shares code with the writer. Run it after changing a record by hand:
    python3 tests/golden/hsbc_cnab240_golden.py
"""
from golden_fields import b, rec as record, s, write, z


def rec(fields):
    return record(fields, 240)


HOJE, AGORA, PAGTO = "14032024", "102030", "15032024"
CNPJ = "11222333000181"
EMPRESA = "KEMTO INDUSTRIA E COMERCIO LTD"  # cut to 30
CONTA = [("053-057", "00572"), ("058-058", " "), ("059-070", "000001234567"), ("071-071", "8"),
         ("072-072", " ")]


def header_arquivo():
    return rec([
        ("001-003", "399"), ("004-007", "0000"), ("008-008", "0"), ("009-017", b(9)),
        ("018-018", "2"), ("019-032", CNPJ), ("033-038", "004455"), ("039-052", b(14)),
    ] + CONTA + [
        ("073-102", s(EMPRESA, 30)), ("103-132", s("HSBC BANK BRASIL S.A.", 30)),
        ("133-142", b(10)), ("143-143", "1"), ("144-151", HOJE), ("152-157", AGORA),
        ("158-163", "000039"), ("164-166", "020"), ("167-171", "01600"), ("172-174", "CPG"),
        ("175-177", "Y2K"), ("178-240", b(63)),
    ])


def header_lote(lote, tipo_servico, modalidade):
    # tipo_servico: 010-011 as written ("01" for boleto batches whatever their purpose).
    return rec([
        ("001-003", "399"), ("004-007", z(lote, 4)), ("008-008", "1"), ("009-009", "C"),
        ("010-011", tipo_servico), ("012-013", modalidade), ("014-016", "020"),
        ("017-017", " "), ("018-018", "2"), ("019-032", CNPJ), ("033-038", "004455"),
        ("039-052", b(14)),
    ] + CONTA + [
        ("073-102", s(EMPRESA, 30)), ("103-142", b(40)),
        # "Av. Paulista, 1578 - 12º andar": upper case leaves º, folding then gives "o".
        ("143-172", "AV. PAULISTA, 1578 - 12o ANDAR"), ("173-192", b(20)),
        ("193-212", s("SAO PAULO", 20)), ("213-217", "01310"), ("218-220", "200"),
        ("221-222", "SP"), ("223-223", "N"), ("224-240", b(17)),
    ])


def trailer_lote(lote, registros, soma, boleto=False):
    inicio = [
        ("001-003", "399"), ("004-007", z(lote, 4)), ("008-008", "5"), ("009-017", b(9)),
        ("018-023", z(registros, 6)), ("024-026", b(3)), ("027-041", z(soma, 15)),
    ]
    if boleto:
        return rec(inicio + [("042-042", " "), ("043-057", z(0, 15)), ("058-240", b(183))])
    return rec(inicio + [("042-240", b(199))])


def trailer_arquivo(lotes, registros):
    return rec([
        ("001-003", "399"), ("004-007", "9999"), ("008-008", "9"), ("009-017", b(9)),
        ("018-023", z(lotes, 6)), ("024-029", z(registros, 6)), ("030-240", b(211)),
    ])


def detalhe(lote, seq, segmento):
    return [("001-003", "399"), ("004-007", z(lote, 4)), ("008-008", "3"),
            ("009-013", z(seq, 5)), ("014-014", segmento)]


def segmento_a(lote, seq, compensacao, banco, agencia, conta, digito, nome, chave, venc, valor):
    return rec(detalhe(lote, seq, "A") + [
        ("015-015", "0"), ("016-017", "00"), ("018-020", s(compensacao, 3)),
        ("021-023", banco), ("024-028", agencia), ("029-029", " "), ("030-041", conta),
        ("042-042", digito), ("043-043", " "), ("044-073", s(nome, 30)),
        ("074-089", s(chave, 16)), ("090-093", b(4)), ("094-101", venc), ("102-104", "R$ "),
        ("105-121", b(17)), ("122-134", z(valor, 13)), ("135-135", "N"), ("136-229", b(94)),
        ("230-230", "0"), ("231-240", b(10)),
    ])


def segmento_b(lote, seq, cnpj, endereco, bairro, cidade, cep5, cep3, uf):
    return rec(detalhe(lote, seq, "B") + [
        ("015-017", b(3)), ("018-018", "2"), ("019-032", cnpj), ("033-062", s(endereco, 30)),
        ("063-082", b(20)), ("083-097", s(bairro, 15)), ("098-117", s(cidade, 20)),
        ("118-122", cep5), ("123-125", cep3), ("126-127", uf), ("128-240", b(113)),
    ])


# Batch 1 (20/01): two credits to HSBC accounts. 3901 is paid 103.50 (100.00 with a fine of 2.00
# and three days of 0.50); segment B carries the number of its segment A.
LOTE_CREDITO = [
    header_lote(1, "20", "01"),
    segmento_a(1, 1, "000", "399", "00572", "000000456789", "3",
               "COMERCIAL ARAUJO & FILHOS LTDA", "3901", "12032024", 10350),
    segmento_b(1, 1, "12345678000195", "RUA BARAO DE ITAPETININGA, 255", "REPUBLICA",
               "SAO PAULO", "01042", "001", "SP"),
    segmento_a(1, 2, "000", "399", "01190", "000002233445", "7", "EDITORA PAGINAS LTDA",
               "3902", "15032024", 125000),
    segmento_b(1, 2, "23456781000129", "RUA DA CONSOLACAO, 930", "CONSOLACAO", "SAO PAULO",
               "01302", "000", "SP"),
    trailer_lote(1, 6, 10350 + 125000),
]

credito = [header_arquivo()] + LOTE_CREDITO
credito.append(trailer_arquivo(1, len(credito) + 1))
assert len(credito) == 8, len(credito)
write("hsbc_credito.rem", credito)

lines = [header_arquivo()] + LOTE_CREDITO

# Batch 2 (20/07): no account of the payee's own: zero agency, twelve ones and "1". 1234,50 is
# written as seven zeros and 123450.
lines += [
    header_lote(2, "20", "07"),
    segmento_a(2, 1, "018", "237", "00000", "111111111111", "1", "GRAFICA ALIANCA LTDA",
               "3903", "15032024", 123450),
    segmento_b(2, 1, "34567892000129", "RUA DO GASOMETRO, 410", "BRAS", "SAO PAULO", "03004",
               "000", "SP"),
    trailer_lote(2, 4, 123450),
]

# Batch 3 (20/31): "01" at 010-011. The boleto of 500.00 is paid two days late (fine 10.00,
# interest 0.50) less a rebate of 20.00: 490.50. Its nominal value 500.00 at 102-114, the
# discount at 117-129 and, as there is one, zeros for the additions at 132-144.
lines += [
    header_lote(3, "01", "31"),
    rec(detalhe(3, 1, "J") + [
        ("015-015", "0"), ("016-017", "00"), ("018-020", "341"), ("021-021", "9"),
        ("022-022", "7"), ("023-026", "9654"), ("027-036", z(50000, 10)),
        ("037-061", "1091234567812345678901230"),
        ("062-091", s("DISTRIBUIDORA BOM PRECO LTDA", 30)), ("092-099", "13032024"),
        ("100-101", b(2)), ("102-114", z(50000, 13)), ("115-116", b(2)),
        ("117-129", z(2000, 13)), ("130-131", b(2)), ("132-144", z(0, 13)),
        ("145-152", PAGTO), ("153-154", b(2)), ("155-167", z(49050, 13)), ("168-169", b(2)),
        ("170-182", z(0, 13)), ("183-202", s("3905", 20)), ("203-224", b(22)),
        ("225-225", "N"), ("226-240", b(15)),
    ]),
    trailer_lote(3, 3, 49050, boleto=True),
]

# Batch 4 (22/34): a GPS of 845.20 paid five days late (fine 16.90, interest 1.50): 863.60.
# A, B and D carry one number; D breaks the amount down into 845.20 and 18.40.
lines += [
    header_lote(4, "22", "34"),
    segmento_a(4, 1, "", "399", "00000", z(0, 12), "0", "RECEITA FEDERAL DO BRASIL", "3904",
               "10032024", 86360),
    segmento_b(4, 1, "00394460005887", "ESPLANADA DOS MINISTERIOS, BLO", "ZONA CIVICO-ADM",
               "BRASILIA", "70048", "900", "DF"),
    rec(detalhe(4, 1, "D") + [
        ("015-039", b(25)), ("040-053", "00394460005887"), ("054-057", "2100"),
        ("058-063", "032024"), ("064-078", z(84520, 15)), ("079-093", z(0, 15)),
        ("094-108", z(1840, 15)), ("109-240", b(132)),
    ]),
    trailer_lote(4, 5, 86360),
]

lines.append(trailer_arquivo(4, len(lines) + 1))
assert len(lines) == 20, len(lines)
write("hsbc_cnab240.rem", lines)
