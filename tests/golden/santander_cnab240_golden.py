#!/usr/bin/env python3
"""Writes the Santander CNAB 240 golden file (the demo payment 33) from records listed field by
field.

Every record below is written out from the layout tables by hand: each field's positions and its
text as the table says it must read for the item at hand. The helpers only pad and check; nothing
here shares code with the writer. Run it after changing a record by hand:
    python3 tests/golden/santander_cnab240_golden.py
"""
from golden_fields import b, rec as record, s, write, z


def rec(fields):
    return record(fields, 240)


HOJE, AGORA, PAGTO = "14032024", "102030", "15032024"
CNPJ = "11222333000181"
EMPRESA = "KEMTO INDUSTRIA E COMERCIO LTD"  # cut to 30
CONVENIO = "227100123"
IDENT = z("4455", 20)
NOME_CONTRIBUINTE = "Kemto Indústria e Comércio Ltd"  # cut to 30, as stored


def empresa():
    # 018-102 of the file and batch headers.
    return [
        ("018-018", "2"), ("019-032", CNPJ), ("033-052", z(CONVENIO, 20)),
        ("053-057", "02271"), ("058-058", "3"), ("059-070", "000013004567"), ("071-071", "8"),
        ("072-072", " "), ("073-102", s(EMPRESA, 30)),
    ]


def header_arquivo():
    return rec([("001-003", "033"), ("004-007", "0000"), ("008-008", "0"), ("009-017", b(9))]
               + empresa() + [
        ("103-132", s("Banco Santander", 30)), ("133-142", b(10)), ("143-143", "1"),
        ("144-151", HOJE), ("152-157", AGORA), ("158-163", "000033"), ("164-166", "060"),
        ("167-171", "00000"), ("172-230", b(59)), ("231-240", b(10)),
    ])


def header_lote(lote, finalidade, modalidade, versao):
    return rec([
        ("001-003", "033"), ("004-007", z(lote, 4)), ("008-008", "1"), ("009-009", "C"),
        ("010-011", finalidade), ("012-013", modalidade), ("014-016", versao), ("017-017", " "),
    ] + empresa() + [
        ("103-142", b(40)),
        # "Av. Paulista, 1578 - 12º andar": upper case leaves º, folding then gives "o".
        ("143-172", "AV. PAULISTA, 1578 - 12o ANDAR"), ("173-177", "00000"), ("178-192", b(15)),
        ("193-212", s("SAO PAULO", 20)), ("213-217", "01310"), ("218-220", "200"),
        ("221-222", "SP"), ("223-230", b(8)), ("231-240", b(10)),
    ])


def trailer_lote(lote, registros, soma):
    return rec([
        ("001-003", "033"), ("004-007", z(lote, 4)), ("008-008", "5"), ("009-017", b(9)),
        ("018-023", z(registros, 6)), ("024-041", z(soma, 18)), ("042-059", z(0, 18)),
        ("060-065", "000000"), ("066-230", b(165)), ("231-240", b(10)),
    ])


def trailer_arquivo(lotes, registros):
    return rec([
        ("001-003", "033"), ("004-007", "9999"), ("008-008", "9"), ("009-017", b(9)),
        ("018-023", z(lotes, 6)), ("024-029", z(registros, 6)), ("030-240", b(211)),
    ])


def detalhe(lote, seq, segmento):
    return [("001-003", "033"), ("004-007", z(lote, 4)), ("008-008", "3"),
            ("009-013", z(seq, 5)), ("014-014", segmento)]


def segmento_a(lote, seq, banco, agencia, conta, dig42, dig43, nome, chave, valor, nosso, obs):
    return rec(detalhe(lote, seq, "A") + [
        ("015-015", "0"), ("016-017", "00"), ("018-020", "000"), ("021-023", banco),
        ("024-028", agencia), ("029-029", " "), ("030-041", conta), ("042-042", dig42),
        ("043-043", dig43), ("044-073", s(nome, 30)), ("074-093", s(chave, 20)),
        ("094-101", PAGTO), ("102-104", "BRL"), ("105-119", z(0, 15)), ("120-134", z(valor, 15)),
        ("135-154", z(nosso, 20)), ("155-162", "00000000"), ("163-177", z(valor, 15)),
        ("178-217", s(obs, 40)), ("218-229", b(12)), ("230-230", "0"), ("231-240", b(10)),
    ])


def segmento_b(lote, seq, cnpj, endereco, bairro, cidade, cep, uf, venc, nominal,
               mora=0, multa=0):
    return rec(detalhe(lote, seq, "B") + [
        ("015-017", b(3)), ("018-018", "2"), ("019-032", cnpj), ("033-062", s(endereco, 30)),
        ("063-067", b(5)), ("068-082", b(15)), ("083-097", s(bairro, 15)),
        ("098-117", s(cidade, 20)), ("118-125", cep), ("126-127", uf), ("128-135", venc),
        ("136-150", z(nominal, 15)), ("151-165", z(0, 15)), ("166-180", z(0, 15)),
        ("181-195", z(mora, 15)), ("196-210", z(multa, 15)), ("211-214", "1020"),
        ("215-225", b(11)), ("226-229", "0183"), ("230-230", "0"), ("231-240", b(10)),
    ])


def b_receita(lote, seq, valor):
    return segmento_b(lote, seq, "00394460005887", "ESPLANADA DOS MINISTERIOS, BLO",
                      "ZONA CIVICO-ADM", "BRASILIA", "70048900", "DF", "20032024", valor)


def b_sefaz(lote, seq, valor):
    return segmento_b(lote, seq, "46177664000121", "AVENIDA RANGEL PESTANA, 300", "SE",
                      "SAO PAULO", "01017911", "SP", "20032024", valor)


def n_inicio(lote, chave, valor, receita):
    return detalhe(lote, 1, "N") + [
        ("015-015", "0"), ("016-017", "00"), ("018-037", s(chave, 20)), ("038-057", IDENT),
        ("058-087", NOME_CONTRIBUINTE), ("088-095", PAGTO), ("096-110", z(valor, 15)),
        ("111-116", s(receita, 6)),
    ]


CONTRIBUINTE = [("117-118", "02"), ("119-132", CNPJ)]
FIM = [("231-240", b(10))]
VEICULO = [("135-138", "2024"), ("139-147", "123456789"), ("148-149", "SP"),
           ("150-154", "07107"), ("155-161", "0000123")]  # ABC1D23: the letters dropped
NOVO_RENAVAM = "001234567890"

BOLETO = "34192966600000500001091234567812345678901230"
CONTA = "83610000001507500482024031500000000001234567"

lines = [header_arquivo()]

# Batch 1: credits (purpose 20, modality 01). 3301: VALOR_BRUTO 103.50, three days late with
# a fine of 2.00 and 1.50 of interest: document value 100.00. 3302: a two-character digit.
lines += [
    header_lote(1, "20", "01", "031"),
    segmento_a(1, 1, "033", "02271", "000013000456", "7", " ", "COMERCIAL ARAUJO & FILHOS LTDA",
               "3301", 10350, "778899", "Pagamento NF 4410 com multa"),
    segmento_b(1, 2, "12345678000195", "RUA BARAO DE ITAPETININGA, 255", "REPUBLICA",
               "SAO PAULO", "01042001", "SP", "12032024", 10000, mora=150, multa=200),
    segmento_a(1, 3, "033", "00350", "000001002233", "1", "5", "EDITORA PAGINAS LTDA", "3302",
               125000, "", ""),
    segmento_b(1, 4, "23456781000129", "RUA DA CONSOLACAO, 930", "CONSOLACAO", "SAO PAULO",
               "01302000", "SP", "15032024", 125000),
    trailer_lote(1, 6, 135350),
]

# Batch 2: a boleto (20/31). VALOR_BRUTO 450.00 with a discount of 50.00: nominal 500.00.
lines += [
    header_lote(2, "20", "31", "030"),
    rec(detalhe(2, 1, "J") + [
        ("015-015", "0"), ("016-017", "00"), ("018-061", BOLETO),
        ("062-091", s("Distribuidora Bom Preço Ltda", 30)), ("092-099", "25032024"),
        ("100-114", z(50000, 15)), ("115-129", z(5000, 15)), ("130-144", z(0, 15)),
        ("145-152", PAGTO), ("153-167", z(45000, 15)), ("168-182", z(50000, 15)),
        ("183-202", s("3304", 20)), ("203-222", IDENT), ("223-224", b(2)), ("225-230", b(6)),
        ("231-240", b(10)),
    ]),
    rec(detalhe(2, 2, "J") + [
        ("015-015", " "), ("016-017", "00"), ("018-019", "52"), ("020-020", "2"),
        ("021-035", z(CNPJ, 15)), ("036-075", s("KEMTO INDUSTRIA E COMERCIO LTDA", 40)),
        ("076-076", "2"), ("077-091", z("45678903000164", 15)),
        ("092-131", s("DISTRIBUIDORA BOM PRECO LTDA", 40)), ("132-132", "2"),
        ("133-147", z(0, 15)), ("148-187", b(40)), ("188-240", b(53)),
    ]),
    trailer_lote(2, 4, 45000),
]

# Batch 3: segment I (20/35). VALOR_BRUTO 520.00, two days late with a fine of 10.00: the
# amount paid is written.
lines += [
    header_lote(3, "20", "35", "030"),
    rec(detalhe(3, 1, "I") + [
        ("015-015", "0"), ("016-017", "00"), ("018-032", b(15)),
        ("033-072", s("KEMTO INDUSTRIA E COMERCIO LTDA", 40)),
        ("073-112", s("OCT identificada", 40)), ("113-127", z(52000, 15)), ("128-135", PAGTO),
        ("136-155", s("3303", 20)), ("156-175", IDENT), ("176-184", CONVENIO),
        ("185-230", b(46)), ("231-240", b(10)),
    ]),
    trailer_lote(3, 3, 52000),
]

# Batch 4: a bill by its bar code (22/11).
lines += [
    header_lote(4, "22", "11", "010"),
    rec(detalhe(4, 1, "O") + [
        ("015-015", "0"), ("016-017", "00"), ("018-061", CONTA),
        ("062-091", s("Companhia de Energia Elétrica", 30)), ("092-099", "15032024"),
        ("100-107", PAGTO), ("108-122", z(15075, 15)), ("123-142", s("3312", 20)),
        ("143-162", IDENT), ("163-230", b(68)), ("231-240", b(10)),
    ]),
    trailer_lote(4, 3, 15075),
]

# Batch 5: DARF (22/16).
lines += [
    header_lote(5, "22", "16", "010"),
    rec(n_inicio(5, "3305", 123456, "0561") + CONTRIBUINTE + [
        ("133-134", "16"), ("135-142", PAGTO), ("143-159", z("1234567", 17)),
        ("160-174", z(123456, 15)), ("175-189", z(0, 15)), ("190-204", z(0, 15)),
        ("205-212", "20032024"), ("213-230", b(18)),
    ] + FIM),
    b_receita(5, 2, 123456),
    trailer_lote(5, 4, 123456),
]

# Batch 6: GPS (22/17).
lines += [
    header_lote(6, "22", "17", "010"),
    rec(n_inicio(6, "3306", 84520, "2100") + [
        ("117-118", "01"), ("119-132", CNPJ), ("133-134", "17"), ("135-140", "022024"),
        ("141-155", z(84520, 15)), ("156-170", z(0, 15)), ("171-185", z(0, 15)),
        ("186-230", b(45)),
    ] + FIM),
    b_receita(6, 2, 84520),
    trailer_lote(6, 4, 84520),
]

# Batch 7: DARF Simples (22/18): 450.00 of a revenue of 10000.00 is 4.50 %.
lines += [
    header_lote(7, "22", "18", "010"),
    rec(n_inicio(7, "3307", 45000, "6106") + CONTRIBUINTE + [
        ("133-134", "18"), ("135-142", PAGTO), ("143-157", z(1000000, 15)),
        ("158-164", "0000450"), ("165-179", z(45000, 15)), ("180-194", z(0, 15)),
        ("195-209", z(0, 15)), ("210-230", b(21)),
    ] + FIM),
    b_receita(7, 2, 45000),
    trailer_lote(7, 4, 45000),
]

# Batch 8: GARE (22/22).
lines += [
    header_lote(8, "22", "22", "010"),
    rec(n_inicio(8, "3308", 53000, "0462") + CONTRIBUINTE + [
        ("133-134", "22"), ("135-142", "20032024"), ("143-154", "110042490114"),
        ("155-167", z(0, 13)), ("168-173", "022024"), ("174-186", z(0, 13)),
        ("187-201", z(53000, 15)), ("202-215", z(0, 14)), ("216-229", z(0, 14)),
        ("230-230", " "),
    ] + FIM),
    b_sefaz(8, 2, 53000),
    trailer_lote(8, 4, 53000),
]

# Batches 9 to 11: IPVA (25), licensing (26) and DPVAT (27) of one vehicle.
lines += [
    header_lote(9, "22", "25", "010"),
    rec(n_inicio(9, "3309", 125000, "") + CONTRIBUINTE + [("133-134", "25")] + VEICULO + [
        ("162-162", "1"), ("163-174", NOVO_RENAVAM), ("175-230", b(56)),
    ] + FIM),
    b_sefaz(9, 2, 125000),
    trailer_lote(9, 4, 125000),
    header_lote(10, "22", "26", "010"),
    rec(n_inicio(10, "3310", 16022, "") + CONTRIBUINTE + [("133-134", "26")] + VEICULO + [
        ("162-162", "5"), ("163-163", "1"), ("164-175", NOVO_RENAVAM), ("176-230", b(55)),
    ] + FIM),
    b_sefaz(10, 2, 16022),
    trailer_lote(10, 4, 16022),
    header_lote(11, "22", "27", "010"),
    rec(n_inicio(11, "3311", 523, "") + CONTRIBUINTE + [("133-134", "27")] + VEICULO + [
        ("162-162", "5"), ("163-174", NOVO_RENAVAM), ("175-230", b(56)),
    ] + FIM),
    b_sefaz(11, 2, 523),
    trailer_lote(11, 4, 523),
]

lines.append(trailer_arquivo(11, len(lines) + 1))
assert len(lines) == 46, len(lines)
write("santander_cnab240.txt", lines)
