#!/usr/bin/env python3
"""Writes the Unibanco (CNAB 320) golden file of the demo payment 15 (data/demo/37_unibanco.sql).

Every record below is written out from the layout tables by hand: each field's positions and its
text as the table says it must read for the demo item at hand, written on 14/03/2024 and paid on
15/03/2024. The helpers only pad and check, and the control number is worked out here with
Python's own integers; nothing here shares code with the writer. Run it after changing a record
by hand:
    python3 tests/golden/unibanco_golden.py
"""
from golden_fields import b, rec, s, write, z

HOJE = "140324"
PAGAMENTO = "150324"
EMPRESA = [("002-005", "0456"), ("006-011", "123456"), ("012-012", "7")]
EMPRESA_30 = "KEMTO INDUSTRIA E COMERCIO LTD"  # cut to 30


def controle(dados, valor, operacao):
    """(dados + valor) x operacao with 18 digits at least; of its text T of length L,
    characters L - 18 to L - 1 (all of T when L is 18)."""
    t = str((int(dados) + int(valor)) * int(operacao)).zfill(18)
    return t if len(t) == 18 else t[len(t) - 19:len(t) - 1]


def header():
    return rec([
        ("001-001", "0"), ("002-002", "1"), ("003-009", "REMESSA"), ("010-011", "08"),
        ("012-025", "CONTAS A PAGAR"), ("026-029", "0456"), ("030-035", "123456"),
        ("036-036", "7"), ("037-066", s(EMPRESA_30, 30)), ("067-084", "409UNIBANCO" + b(7)),
        ("085-090", HOJE), ("091-314", b(224)), ("315-320", "000001"),
    ], 320)


def inicio():
    return [("001-001", "2")] + EMPRESA


def lancamento(comp, finalidade, cents):
    return [("051-051", "4"), ("052-052", "0"), ("053-053", comp), ("054-054", finalidade),
            ("055-067", z(cents, 13))]


def favorecido(key, nome):
    return [("068-082", z(key, 15)), ("083-088", HOJE), ("089-094", PAGAMENTO),
            ("095-124", s(nome, 30))]


def documento(numero):
    return [("220-234", s(numero, 15)), ("235-236", "14"), ("237-247", b(11)),
            ("248-258", "0" * 11), ("259-260", "01")]


def credito_01(seq, cep_suf, cep_pre, banco, agencia, conta, comp, cents, key, nome, endereco,
               cidade, uf, nome_banco, numero, pessoa, doc, dig_ag, dig_314):
    return rec(inicio() + [
        ("013-029", b(17)), ("030-032", cep_suf), ("033-036", banco), ("037-040", agencia),
        ("041-050", conta)] + lancamento(comp, "1", cents) + favorecido(key, nome) + [
        ("125-154", s(endereco, 30)), ("155-169", s(cidade, 15)), ("170-171", uf),
        ("172-176", cep_pre), ("177-196", b(20)), ("197-216", nome_banco), ("217-219", "000")] +
        documento(numero) + [
        ("261-261", "0"), ("262-262", " "),
        ("263-280", controle(banco + agencia + conta, z(cents, 13), comp)),
        ("281-282", pessoa), ("283-296", doc), ("297-306", b(10)), ("307-311", cep_pre),
        ("312-312", " "), ("313-313", dig_ag), ("314-314", dig_314), ("315-320", z(seq, 6)),
    ], 320)


def detalhe_01a():
    # One-character check digit: the account in 10 digits, the digit at 314.
    return credito_01(2, "000", "04571", "0341", "0350", "0000012345", "7", 100000, 1501,
                      # No street number: the street alone (the address is street || ', ' || number).
                      "METALURGICA PAULISTA LTDA", "RUA VERGUEIRO", "SAO PAULO", "SP",
                      "AGENCIA ITAU UNIBANC", "NF 1501", "02", "41827365000171", " ", "6")


def detalhe_01b():
    # Two-character check digit "5X": the account's first 9 digits and "5", then "X" at 314.
    # VALOR_BRUTO 202.50: the title of 200.00 with its fine (2.00) and interest (0.50).
    return credito_01(3, "111", "13010", "0237", "1234", "0001234565", "5", 20250, 1502,
                      "JOSE ANTONIO PEREIRA", "RUA BARAO DE JAGUARA, 55", "CAMPINAS", "SP",
                      "AGENCIA BANCO BRADES", "RPA 77/2024", "01", "00012398745619", "7", "X")


def detalhe_02():
    dados = "0409" + "0123" + "0000045678"
    return rec(inicio() + [
        ("013-032", b(20)), ("033-036", "0409"), ("037-040", "0123"), ("041-050", "0000045678")] +
        lancamento("5", "1", 35000) + favorecido(1503, "COMERCIO UNIAO LTDA") + [
        ("125-219", b(95))] + documento("NF 3320") + [
        ("261-261", "0"), ("262-262", " "), ("263-280", controle(dados, z(35000, 13), "5")),
        ("281-282", "02"), ("283-296", "52938476000171"), ("297-306", b(10)),
        ("307-311", "00610"), ("312-313", b(2)), ("314-314", "3"), ("315-320", "000004"),
    ], 320)


def ordem_credito(seq, banco, agencia, conta, comp, cents, key, nome, oc, operacao, vencimento,
                  digito):
    return rec(inicio() + [
        ("013-032", b(20)), ("033-036", banco), ("037-040", agencia), ("041-050", conta)] +
        lancamento(comp, "0", cents) + favorecido(key, nome) + [
        ("125-219", b(95)), ("220-234", oc), ("235-236", "14"), ("237-241", operacao),
        ("242-247", vencimento), ("248-258", "0" * 11), ("259-260", "01"), ("261-262", b(2)),
        ("263-280", controle(banco + agencia + conta, z(cents, 13), comp)),
        ("281-300", z(key, 20)), ("301-313", b(13)), ("314-314", digito),
        ("315-320", z(seq, 6)),
    ], 320)


def detalhe_03_409():
    # numero_titulo_banco "OC-778899": its digits; first due on 18/03/2024 (DATA_VENCIMENTO_ORIGINAL).
    return ordem_credito(5, "0409", "0123", "0000045678", "7", 48000, 1504, "COMERCIO UNIAO LTDA",
                         z("778899", 15), "77445", "180324", "3")


def detalhe_03_itau():
    # A transfer: no compensation code (operation "0", so a control number of zeros), no bank
    # title number and no first due date (the date 0 is 30/12/1899).
    return ordem_credito(12, "0341", "0350", "0000098765", "0", 7500, 1511, "ANA LUCIA RAMOS",
                         "0" * 15, "77500", "301299", "1")


def detalhe_04():
    dados = "0409" + "0123" + "0" * 10
    return rec(inicio() + [
        ("013-029", b(17)), ("030-032", "002"), ("033-036", "0409"), ("037-040", "0123"),
        ("041-050", "0" * 10)] + lancamento("7", "2", 12500) +
        favorecido(1505, "COMERCIO UNIAO LTDA") + [
        ("125-154", s("AVENIDA RIO BRANCO, 120", 30)), ("155-169", s("RIO DE JANEIRO", 15)),
        ("170-171", "RJ"), ("172-176", "20040"), ("177-219", b(43))] + documento("NF 3322") + [
        ("261-262", b(2)), ("263-280", controle(dados, z(12500, 13), "7")),
        ("281-282", "02"), ("283-296", "52938476000171"), ("297-314", b(18)),
        ("315-320", "000006"),
    ], 320)


def contribuinte(tipo, receita):
    return [("068-068", tipo), ("069-082", "11222333000181"), ("083-088", HOJE),
            ("089-094", PAGAMENTO), ("095-124", s(EMPRESA_30, 30)), ("125-128", receita)]


def tributo_fim(tipo, key, dados, cents, seq, vencimento=None):
    meio = [("238-247", b(10))] if vencimento is None else [("238-239", b(2)), ("240-247", vencimento)]
    return [("235-236", "14"), ("237-237", tipo)] + meio + [
        ("248-258", z(key, 11)), ("259-260", "01"), ("261-262", b(2)),
        ("263-280", controle(dados, z(cents, 13), "5")), ("281-314", b(34)),
        ("315-320", z(seq, 6))]


def detalhe_05():
    # 850.00 of an accumulated revenue of 20000.00: 4.25 %.
    return rec(inicio() + [
        ("013-032", b(20)), ("033-045", "0000002000000"), ("046-050", "00425")] +
        lancamento("5", "0", 85000) + contribuinte("2", "6106") + [
        ("129-136", "00032024"), ("137-149", z(85000, 13)), ("150-162", "0" * 13),
        ("163-175", "0" * 13), ("176-234", b(59))] +
        tributo_fim("1", 1506, "0" * 18, 85000, 7), 320)


def detalhe_06():
    # tipo_contribuinte "2" is written "1"; the due date 20/03/2024 year first.
    return rec(inicio() + [
        ("013-032", b(20)), ("033-049", "12345678901234567"), ("050-050", " ")] +
        lancamento("5", "0", 150000) + contribuinte("1", "0561") + [
        ("129-136", "00002024"), ("137-149", z(150000, 13)), ("150-162", "0" * 13),
        ("163-175", "0" * 13), ("176-234", b(59))] +
        tributo_fim("1", 1507, "12345678901234567" + "0", 150000, 8, "20240320"), 320)


def detalhe_07():
    return rec(inicio() + [("013-050", b(38))] + lancamento("5", "0", 10000) +
               contribuinte("1", "2100") + [
        ("129-134", "032024"), ("135-147", z(10000, 13)), ("148-160", "0" * 13),
        ("161-173", "0" * 13), ("174-234", b(61))] +
        tributo_fim("2", 1508, "0" * 18, 10000, 9), 320)


def detalhe_30():
    # The boleto of 300.00 paid with its rebate of 5.00 (VALOR_BRUTO 295.00).
    empresa = "0456" + "123456" + "7"
    return rec([
        ("001-001", "1"), ("002-012", empresa), ("013-023", empresa), ("024-034", empresa),
        ("035-036", "01"), ("037-043", b(7)), ("044-068", z(1509, 25)), ("069-070", "14"),
        ("071-072", "01"), ("073-083", z("12345678", 11)), ("084-089", PAGAMENTO),
        ("090-102", z(30000, 13)), ("103-115", "0" * 13), ("116-128", "0" * 13),
        ("129-141", z(500, 13)), ("142-154", z(30000, 13)), ("155-167", "0" * 13),
        ("168-314", b(147)), ("315-320", "000010"),
    ], 320)


def detalhe_31():
    # Bar code 34196966600000480001570001234560350123451000.
    return rec(inicio() + [
        ("013-032", b(20)), ("033-036", "0341"), ("037-050", b(14))] +
        lancamento("7", "0", 48000) + favorecido(1510, "GRAFICA HORIZONTE LTDA") + [
        ("125-127", "341"), ("128-128", "9"), ("129-129", "6"), ("130-133", "9666"),
        ("134-143", "0000048000"), ("144-168", "1570001234560350123451000"), ("169-196", b(28)),
        ("197-216", s("157/00012345-6", 20)), ("217-219", b(3)), ("220-234", s("DUP 4410/3", 15)),
        ("235-236", "14"), ("237-241", b(5)), ("242-247", "250324"), ("248-258", "0" * 11),
        ("259-260", "01"), ("261-262", b(2)),
        ("263-280", controle("0341" + "0" * 14, z(48000, 13), "7")),
        ("281-285", "00350"), ("286-300", z("0054321", 15)), ("301-314", b(14)),
        ("315-320", "000011"),
    ], 320)


def trailer():
    # 11 items; 055-067 of every type 2 detail and 30's document value (300.00): 5462.50.
    total = 100000 + 20250 + 35000 + 48000 + 12500 + 85000 + 150000 + 10000 + 30000 + 48000 + 7500
    assert total == 546250
    return rec([
        ("001-001", "9"), ("002-007", "000011"), ("008-020", z(total, 13)), ("021-026", "000013"),
        ("027-314", b(288)), ("315-320", "000013"),
    ], 320)


write("unibanco.rem", [
    header(), detalhe_01a(), detalhe_01b(), detalhe_02(), detalhe_03_409(), detalhe_04(),
    detalhe_05(), detalhe_06(), detalhe_07(), detalhe_30(), detalhe_31(), detalhe_03_itau(),
    trailer(),
])
