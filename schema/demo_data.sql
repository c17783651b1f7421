-- Корвель: demonstration data.
--
-- Run as "ZOLT" after 05_grants.sql, into a database meant for
-- demonstration or trying the program out; then 06_sync_sequences.sql
-- again. Not part of a working installation.
--
-- A cable-TV installer in Gomel: the own firm with its bank accounts,
-- suppliers, the network owner as customer and a subcontractor; a
-- nomenclature of a few hundred wares; half a year of receipts on ware
-- cards; the city network as a tree of districts, sites and installation
-- places with the parts each place requires; invoices issuing the wares to
-- the places month by month, month work acts with their materials, wages
-- and deductions, summary acts over several months, delivery applications
-- and incoming control protocols. Documents are dated in the last six
-- months up to today, so the working period (the current month) shows rows.
--
-- Reference rows are written out; the bulk (wares, orders, cards, objects,
-- documents) is generated. Stock, issued quantities and every stored sum are
-- computed at the end by the rules the program recomputes them with.
--
-- The application user DEMO gets a working configuration: the own firm and
-- its account, the central store, the main supplier, customer and
-- contractor, tax 20 % and the current month as working period, so a new
-- store order or invoice can be added at once.

\set ON_ERROR_STOP on

SET client_encoding = 'UTF8';
SET search_path = zolt, public;

-- A day of the month k months back (0 = this month), never later than today.
CREATE FUNCTION pg_temp.demo_day(k integer, d integer) RETURNS date
    LANGUAGE sql STABLE AS $$
    SELECT least((date_trunc('month', current_date) - make_interval(months => k))::date + d - 1,
                 current_date)
$$;

-- The first day of the month k months back.
CREATE FUNCTION pg_temp.demo_month(k integer) RETURNS date
    LANGUAGE sql STABLE AS $$
    SELECT (date_trunc('month', current_date) - make_interval(months => k))::date
$$;

-- Currencies ---------------------------------------------------------------

INSERT INTO zolt.CURDESCR (CUR_ID, SHORT_NAME, CUR_NAME) VALUES
    (933, 'BYN', 'Белорусский рубль (с 2016 г.)'),
    (643, 'RUB', 'Российский рубль'),
    (840, 'USD', 'Доллар США'),
    (978, 'EUR', 'Евро');

-- Units of measure ---------------------------------------------------------

INSERT INTO zolt.MEASURE (MEASURE_ID, RECALCFACTOR, SHORTNAME, MEASURENAME, BASECODE) VALUES
    (1, 1,    'м',     'метр',       6),
    (2, 1,    'шт',    'штука',      796),
    (3, 1,    'кг',    'килограмм',  166),
    (4, 1,    'компл', 'комплект',   839),
    (5, 1000, 'км',    'километр',   8),
    (6, 1,    'упак',  'упаковка',   778),
    (7, 1000, 'т',     'тонна',      168);

-- Organisations (key MAX+1, code = key) -------------------------------------
-- 1 the own firm; 2, 3, 6-9 suppliers; 4 the network owner (customer);
-- 5 the subcontractor; 10 a second customer.

INSERT INTO zolt.COMPANY (COMPANY_ID, PARENT_ID, LOCATION_ID, KIND_OF_ACTIVITY_ID, BRANCH_ID,
        BODY_OF_MANAGEMENT_ID, FORM_OWNERSHIP_ID, DIRECTOR_ID, BUH_ID, COMPANY_CODE,
        COMPANY_NAME, UNN, OKPO, LICENSE_NO, ADRESS_STREET, ADRESS_BOX, BELARUS_SGN,
        PHONE, CONTACT_INFO, VALID_TO) VALUES
    (1, 0, 0, 0, 0, 0, 0, 0, 0, '1',
     'ООО "Телесеть-Монтаж"', '490123457', '2874512300',
     'Лицензия № 02250/0431527 от 12.03.2019, Министерство связи',
     'г. Гомель, ул. Барыкина', 'д. 105, оф. 12', 1,
     '+375 232 45-17-20', 'Приемная: Соловей Т. А.', DATE '4712-12-31'),
    (2, 0, 0, 0, 0, 0, 0, 0, 0, '2',
     'ЗАО "Кабельные системы"', '100245781', '3012457800', NULL,
     'г. Минск, ул. Тимирязева', 'д. 65Б', 1,
     '+375 17 256-40-11', 'Отдел сбыта: Новик П. С.', DATE '4712-12-31'),
    (3, 0, 0, 0, 0, 0, 0, 0, 0, '3',
     'ООО "Телекомтехника"', '191578203', '5014782100', NULL,
     'г. Минск, пр-т Партизанский', 'д. 8, корп. 2', 1,
     '+375 17 395-22-08', 'Менеджер: Шевчук А. В.', DATE '4712-12-31'),
    (4, 0, 0, 0, 0, 0, 0, 0, 0, '4',
     'КУП "Гомельская городская телесеть"', '400078932', '0541278900', NULL,
     'г. Гомель, ул. Советская', 'д. 41', 1,
     '+375 232 70-31-00', 'Технический отдел', DATE '4712-12-31'),
    (5, 0, 0, 0, 0, 0, 0, 0, 0, '5',
     'ЧСУП "СтройМонтажСервис"', '491004562', '3987120400',
     'Аттестат соответствия № 0005712 от 20.01.2021',
     'г. Гомель, ул. Хатаевича', 'д. 9, кв. 3', 1,
     '+375 29 641-12-90', 'Прораб Бондарь Ю. Н.', DATE '4712-12-31'),
    (6, 0, 0, 0, 0, 0, 0, 0, 0, '6',
     'ОАО "Гомелькабель"', '400051278', '0012457100', NULL,
     'г. Гомель, ул. Шилова', 'д. 18', 1,
     '+375 232 33-10-45', 'Отдел продаж', DATE '4712-12-31'),
    (7, 0, 0, 0, 0, 0, 0, 0, 0, '7',
     'ООО "ЭлектроКрепеж"', '491234870', '3712004500', NULL,
     'г. Гомель, ул. Федюнинского', 'д. 21А', 1,
     '+375 29 155-40-12', 'Склад: Лапицкий Д. О.', DATE '4712-12-31'),
    (8, 0, 0, 0, 0, 0, 0, 0, 0, '8',
     'ООО "Оптик-Сеть"', '192455870', '5098712300', NULL,
     'г. Минск, ул. Кальварийская', 'д. 42, оф. 310', 1,
     '+375 17 388-21-70', 'Менеджер: Гурская Е. А.', DATE '4712-12-31'),
    (9, 0, 0, 0, 0, 0, 0, 0, 0, '9',
     'ООО "ТВ-Комплект" (г. Брянск)', NULL, NULL, NULL,
     'Россия, г. Брянск, ул. Красноармейская', 'д. 100', 0,
     '+7 4832 64-20-15', 'Отдел ВЭД', DATE '4712-12-31'),
    (10, 0, 0, 0, 0, 0, 0, 0, 0, '10',
     'ЖЭУ № 7 Советского района', '400812340', '0589120000', NULL,
     'г. Гомель, ул. Крупской', 'д. 3', 1,
     '+375 232 57-12-80', 'Главный инженер', DATE '4712-12-31');

-- Banks and accounts -------------------------------------------------------

INSERT INTO zolt.BANK (BANK_ID, BANKCODETYPE_ID, LOCATION_ID, BANK_CODE, BANK_NAME,
        ADRESS_STREET, ADRESS_BOX, NOTICE, VALID_TO) VALUES
    (1, 0, 0, '151501661', 'ОАО "Гомельский коммерческий банк"',
     'г. Гомель, ул. Ленина', 'д. 10', 'Обслуживает ООО "Телесеть-Монтаж"', DATE '4712-12-31'),
    (2, 0, 0, '153001749', 'ЗАО "Минский промышленный банк"',
     'г. Минск, ул. Мясникова', 'д. 32', NULL, DATE '4712-12-31'),
    (3, 0, 0, '151501602', 'ОАО "Полесский банк развития"',
     'г. Гомель, пр-т Победы', 'д. 4', NULL, DATE '4712-12-31'),
    (4, 0, 0, '044525225', 'ПАО "Брянский региональный банк"',
     'Россия, г. Брянск, пр-т Ленина', 'д. 67', 'Корреспондентский счет в РФ', DATE '4712-12-31');

INSERT INTO zolt.BANKACC (BANKACC_ID, COMPANY_ID, BANK_ID, BANKACCTYPE_ID, BANKACC, VALID_TO) VALUES
    (1, 1, 1, 0, '3012104560017', DATE '4712-12-31'),
    (2, 1, 3, 0, '3012207810452', DATE '4712-12-31'),
    (3, 2, 2, 0, '3012000457821', DATE '4712-12-31'),
    (4, 3, 2, 0, '3012000912043', DATE '4712-12-31'),
    (5, 4, 3, 0, '3604100000318', DATE '4712-12-31'),
    (6, 5, 1, 0, '3012104561230', DATE '4712-12-31'),
    (7, 6, 1, 0, '3012100770415', DATE '4712-12-31'),
    (8, 7, 3, 0, '3012207812001', DATE '4712-12-31'),
    (9, 8, 2, 0, '3012000871150', DATE '4712-12-31'),
    (10, 9, 4, 0, '40702810900000012345', DATE '4712-12-31'),
    (11, 10, 3, 0, '3604100000777', DATE '4712-12-31'),
    (12, 1, 2, 0, '3012000001208', DATE '2024-12-31');   -- closed account

-- Personnel ----------------------------------------------------------------

INSERT INTO zolt.PERSONNEL (PERSON_ID, COMPANY_ID, PERSNAME, FPERSNAME, DPERSNAME,
        DUTYPOST, FDUTYPOST, DDUTYPOST, PASSPORTSER, PASSPORTNO, PASSPMAKER,
        PASSPORTDATE, PHONE1, VALID_TO) VALUES
    (1, 1, 'Ковалёв Андрей Петрович', 'Ковалёва Андрея Петровича', 'Ковалёву Андрею Петровичу',
     'Директор', 'Директора', 'Директору', 'HB', '2457812', 'Советским РОВД г. Гомеля',
     DATE '2015-06-18', '+375 29 312-45-10', DATE '4712-12-31'),
    (2, 1, 'Лукашевич Ирина Викторовна', 'Лукашевич Ирины Викторовны', 'Лукашевич Ирине Викторовне',
     'Главный бухгалтер', 'Главного бухгалтера', 'Главному бухгалтеру', 'HB', '1987430',
     'Центральным РОВД г. Гомеля', DATE '2012-09-03', '+375 29 601-77-42', DATE '4712-12-31'),
    (3, 1, 'Жук Сергей Иванович', 'Жука Сергея Ивановича', 'Жуку Сергею Ивановичу',
     'Кладовщик', 'Кладовщика', 'Кладовщику', 'HB', '3104588', 'Железнодорожным РОВД г. Гомеля',
     DATE '2018-02-27', '+375 44 715-30-02', DATE '4712-12-31'),
    (4, 1, 'Мельник Олег Николаевич', 'Мельника Олега Николаевича', 'Мельнику Олегу Николаевичу',
     'Инженер', 'Инженера', 'Инженеру', 'HB', '2768105', 'Новобелицким РОВД г. Гомеля',
     DATE '2016-11-09', '+375 29 148-62-37', DATE '4712-12-31'),
    (5, 1, 'Гончаренко Виктор Степанович', 'Гончаренко Виктора Степановича',
     'Гончаренко Виктору Степановичу', 'Мастер', 'Мастера', 'Мастеру', 'HB', '1550326',
     'Советским РОВД г. Гомеля', DATE '2010-04-15', '+375 33 690-14-58', DATE '4712-12-31'),
    (6, 2, 'Новик Павел Сергеевич', 'Новика Павла Сергеевича', 'Новику Павлу Сергеевичу',
     'Директор', 'Директора', 'Директору', 'MP', '4120587', 'Партизанским РУВД г. Минска',
     DATE '2014-07-22', '+375 17 256-40-10', DATE '4712-12-31'),
    (7, 3, 'Шевчук Алла Владимировна', 'Шевчук Аллы Владимировны', 'Шевчук Алле Владимировне',
     'Директор', 'Директора', 'Директору', 'MP', '3012996', 'Первомайским РУВД г. Минска',
     DATE '2013-05-30', '+375 17 395-22-01', DATE '4712-12-31'),
    (8, 4, 'Савченко Николай Алексеевич', 'Савченко Николая Алексеевича',
     'Савченко Николаю Алексеевичу', 'Директор', 'Директора', 'Директору', 'HB', '0945120',
     'Центральным РОВД г. Гомеля', DATE '2009-10-12', '+375 232 70-31-01', DATE '4712-12-31'),
    (9, 4, 'Кравец Елена Михайловна', 'Кравец Елены Михайловны', 'Кравец Елене Михайловне',
     'Главный инженер', 'Главного инженера', 'Главному инженеру', 'HB', '2211874',
     'Советским РОВД г. Гомеля', DATE '2017-03-21', '+375 232 70-31-14', DATE '4712-12-31'),
    (10, 5, 'Бондарь Юрий Николаевич', 'Бондаря Юрия Николаевича', 'Бондарю Юрию Николаевичу',
     'Прораб', 'Прораба', 'Прорабу', 'HB', '2649031', 'Новобелицким РОВД г. Гомеля',
     DATE '2019-08-06', '+375 29 641-12-90', DATE '4712-12-31'),
    (11, 1, 'Тарасевич Дмитрий Олегович', 'Тарасевича Дмитрия Олеговича',
     'Тарасевичу Дмитрию Олеговичу', 'Монтажник', 'Монтажника', 'Монтажнику', 'HB', '3321907',
     'Советским РОВД г. Гомеля', DATE '2020-01-14', '+375 29 377-02-61', DATE '4712-12-31'),
    (12, 1, 'Ярошенко Артём Викторович', 'Ярошенко Артёма Викторовича',
     'Ярошенко Артёму Викторовичу', 'Монтажник', 'Монтажника', 'Монтажнику', 'HB', '3409112',
     'Центральным РОВД г. Гомеля', DATE '2021-06-30', '+375 44 520-18-33', DATE '4712-12-31'),
    (13, 6, 'Гурин Сергей Петрович', 'Гурина Сергея Петровича', 'Гурину Сергею Петровичу',
     'Директор', 'Директора', 'Директору', 'HB', '1874405', 'Центральным РОВД г. Гомеля',
     DATE '2011-02-08', '+375 232 33-10-40', DATE '4712-12-31'),
    (14, 7, 'Лапицкий Денис Олегович', 'Лапицкого Дениса Олеговича', 'Лапицкому Денису Олеговичу',
     'Директор', 'Директора', 'Директору', 'HB', '2987140', 'Советским РОВД г. Гомеля',
     DATE '2016-09-19', '+375 29 155-40-10', DATE '4712-12-31'),
    (15, 8, 'Гурская Елена Андреевна', 'Гурской Елены Андреевны', 'Гурской Елене Андреевне',
     'Директор', 'Директора', 'Директору', 'MP', '3650021', 'Московским РУВД г. Минска',
     DATE '2018-12-04', '+375 17 388-21-71', DATE '4712-12-31'),
    (16, 10, 'Романенко Ольга Ивановна', 'Романенко Ольги Ивановны', 'Романенко Ольге Ивановне',
     'Начальник ЖЭУ', 'Начальника ЖЭУ', 'Начальнику ЖЭУ', 'HB', '1120458',
     'Советским РОВД г. Гомеля', DATE '2008-03-17', '+375 232 57-12-81', DATE '4712-12-31'),
    (17, 1, 'Сидоренко Павел Андреевич', 'Сидоренко Павла Андреевича',
     'Сидоренко Павлу Андреевичу', 'Монтажник', 'Монтажника', 'Монтажнику', 'HB', '2050871',
     'Железнодорожным РОВД г. Гомеля', DATE '2014-10-22', NULL, DATE '2025-06-30');

UPDATE zolt.COMPANY SET DIRECTOR_ID = 1, BUH_ID = 2 WHERE COMPANY_ID = 1;
UPDATE zolt.COMPANY SET DIRECTOR_ID = 6 WHERE COMPANY_ID = 2;
UPDATE zolt.COMPANY SET DIRECTOR_ID = 7 WHERE COMPANY_ID = 3;
UPDATE zolt.COMPANY SET DIRECTOR_ID = 8 WHERE COMPANY_ID = 4;
UPDATE zolt.COMPANY SET DIRECTOR_ID = 10 WHERE COMPANY_ID = 5;
UPDATE zolt.COMPANY SET DIRECTOR_ID = 13 WHERE COMPANY_ID = 6;
UPDATE zolt.COMPANY SET DIRECTOR_ID = 14 WHERE COMPANY_ID = 7;
UPDATE zolt.COMPANY SET DIRECTOR_ID = 15 WHERE COMPANY_ID = 8;
UPDATE zolt.COMPANY SET DIRECTOR_ID = 16 WHERE COMPANY_ID = 10;

-- Commissions (invoices default to commission 1) ---------------------------

INSERT INTO zolt.COMMISSION (COMMISSION_ID, PERSON1_ID, PERSON2_ID, PERSON3_ID, VALID_TO) VALUES
    (1, 4, 5, 3, DATE '4712-12-31'),
    (2, 1, 4, 9, DATE '4712-12-31'),
    (3, 5, 17, 0, DATE '2025-06-30');   -- expired, not listed any more

-- Storage places -----------------------------------------------------------

INSERT INTO zolt.STORAGEPLACE (STORAGEPLACE_ID, MATRESPPERSON_ID, STORENAME, NOTICE) VALUES
    (1, 3, 'Центральный склад', 'г. Гомель, ул. Барыкина, 105, корп. 3'),
    (2, 5, 'Склад участка "Советский"', 'Контейнер во дворе ул. Советская, 12'),
    (3, 4, 'Склад оптики', 'г. Гомель, ул. Барыкина, 105, пом. 7');

-- Kinds and ways of work (invoices default to 1 and 1) ---------------------

INSERT INTO zolt.KINDOFWORK (KINDOFWORK_ID, DESCR) VALUES
    (1, 'Строительно-монтажные работы'),
    (2, 'Пусконаладочные работы'),
    (3, 'Ремонтные работы');

INSERT INTO zolt.WAYOFWORK (WAYOFWORK_ID, DESCR) VALUES
    (1, 'Подрядный'),
    (2, 'Хозяйственный');

-- Expense items and deductions beyond the fixed ones ------------------------

INSERT INTO zolt.EXPENSEDESCR (EXPENSEDESCR_ID, DESCR) VALUES
    (3, 'Эксплуатация машин и механизмов'),
    (4, 'Транспортные расходы'),
    (5, 'Накладные расходы');

INSERT INTO zolt.PERCENTDEDUCTION (PERCENTDEDUCTION_ID, DESCR, MAINPERCENT) VALUES
    (3, 'Плановые накопления', 8),
    (4, 'Инновационный фонд', 0.25);

-- Nomenclature -------------------------------------------------------------
-- Groups 1 (materials) and 2 (equipment) and kinds 1 (cable) and
-- 6 (amplifier) are fixed rows.

INSERT INTO zolt.WAREKIND (WAREKIND_ID, WAREKIND_NAME, FASTCODE) VALUES
    (2, 'Ответвитель', 2),
    (3, 'Разветвитель', 3),
    (4, 'Соединитель', 4),
    (5, 'Крепеж', 5),
    (7, 'Шкафы и щиты', 7),
    (8, 'Оптическое оборудование', 8),
    (9, 'Трубы и каналы', 9);

INSERT INTO zolt.SUBWAREKIND (SUBWAREKIND_ID, WAREKIND_ID, MEASURE_ID, DESCR) VALUES
    (1, 1, 1, 'Кабель магистральный'),
    (2, 1, 1, 'Кабель абонентский'),
    (3, 1, 1, 'Кабель оптический'),
    (4, 6, 2, 'Усилитель магистральный'),
    (5, 6, 2, 'Усилитель домовой'),
    (6, 2, 2, 'Ответвитель абонентский'),
    (7, 3, 2, 'Разветвитель на 3 выхода'),
    (8, 4, 2, 'Разъем F'),
    (9, 5, 6, 'Скоба кабельная'),
    (10, 7, 2, 'Щит абонентский'),
    (11, 9, 1, 'Труба защитная'),
    (12, 8, 2, 'Приемник оптический');

-- Ware families: each mark of a family is one ware type. Prices rise by a
-- step from mark to mark; the price is the supplier's price of receipts.
CREATE TEMP TABLE demo_family (
    fam integer, kind integer, grp integer, measure integer, name varchar(40),
    notice varchar(60), price0 numeric, step numeric, weight numeric, marks text[]);

INSERT INTO demo_family VALUES
    (1, 1, 1, 1, 'Кабель коаксиальный', '75 Ом', 0.62, 0.14, 0.08,
     ARRAY['RG-6U', 'RG-6U/48', 'RG-6U/64', 'RG-6U/96', 'RG-59', 'RG-11U', 'RG-11U/48',
           'RG-11U/64', 'SAT-50', 'SAT-703', 'SAT-703B', 'DG-113', 'F660BV', 'F690BV',
           'F1160BV', 'QR-320', 'QR-540', 'QR-715', 'QR-860', 'P3-500', 'P3-625', 'P3-750',
           'P3-875', 'РК 75-4-11', 'РК 75-7-22']),
    (2, 1, 1, 1, 'Кабель оптический', 'Одномодовое волокно', 1.10, 0.35, 0.09,
     ARRAY['ОКЛ-4', 'ОКЛ-8', 'ОКЛ-12', 'ОКЛ-16', 'ОКЛ-24', 'ОКЛ-32', 'ОКЛ-48', 'ОКА-М4',
           'ОКА-М8', 'ОКА-М16', 'ОКСН-8', 'ОКСН-16', 'ОКП-4', 'ОКП-8', 'FTTH-1', 'FTTH-2']),
    (3, 1, 1, 1, 'Кабель силовой', NULL, 0.95, 0.55, 0.15,
     ARRAY['ВВГ 2х1.5', 'ВВГ 3х1.5', 'ВВГ 3х2.5', 'ВВГнг 3х1.5', 'ВВГнг 3х2.5', 'ВВГ 4х4',
           'АВВГ 4х16', 'ПВС 2х0.75', 'ПВС 3х1.5', 'ПВС 3х2.5']),
    (4, 1, 1, 1, 'Кабель витая пара', 'Для сетей передачи данных', 0.48, 0.12, 0.04,
     ARRAY['UTP 4х2х0.5 cat.5e', 'FTP 4х2х0.5 cat.5e', 'UTP 4х2х0.5 cat.6', 'FTP cat.6 нар.',
           'UTP 2х2х0.5', 'SFTP cat.6A']),
    (5, 1, 1, 1, 'Трос стальной', 'Несущий', 0.35, 0.10, 0.10,
     ARRAY['1.5 мм', '2 мм', '3 мм', '4 мм', '5 мм', '6 мм']),
    (6, 6, 2, 2, 'Усилитель магистральный', '88-862 МГц', 380.00, 45.00, 2.40,
     ARRAY['УМ-862', 'УМ-862/2', 'УМ-862/3', 'УМ-1000', 'AC-8500', 'AC-9100', 'HA-123',
           'HA-126', 'TVBS-862', 'LE-1000']),
    (7, 6, 2, 2, 'Усилитель домовой', '47-862 МГц', 72.00, 9.50, 0.85,
     ARRAY['УД-20', 'УД-25', 'УД-30', 'УД-35', 'УД-40', 'AC-700', 'AC-800', 'HA-201',
           'HA-202', 'Terra HA-126']),
    (8, 6, 2, 2, 'Усилитель абонентский', NULL, 18.50, 3.20, 0.30,
     ARRAY['УА-10', 'УА-15', 'УА-20', 'AB-2', 'AB-4', 'Locus 4']),
    (9, 2, 2, 2, 'Ответвитель абонентский', NULL, 4.20, 0.45, 0.10,
     ARRAY['ОТ-1/8', 'ОТ-1/12', 'ОТ-1/16', 'ОТ-1/20', 'ОТ-2/8', 'ОТ-2/12', 'ОТ-2/16',
           'ОТ-2/20', 'ОТ-2/24', 'ОТ-4/8', 'ОТ-4/12', 'ОТ-4/16', 'ОТ-4/20', 'ОТ-4/24',
           'ОТ-8/12', 'ОТ-8/16', 'ОТ-8/20', 'ОТ-8/24']),
    (10, 2, 2, 2, 'Ответвитель магистральный', 'С токопрохождением', 22.00, 2.50, 0.40,
     ARRAY['ОМ-1/9', 'ОМ-1/12', 'ОМ-2/12', 'ОМ-2/16', 'ОМ-4/16', 'ОМ-4/20']),
    (11, 3, 2, 2, 'Разветвитель', NULL, 3.10, 0.60, 0.08,
     ARRAY['РВ-2', 'РВ-3', 'РВ-4', 'РВ-6', 'РВ-8', 'РВ-2 IEC', 'РВ-3 IEC', 'РВ-4 IEC']),
    (12, 3, 2, 2, 'Делитель магистральный', NULL, 18.00, 3.00, 0.35,
     ARRAY['ДМ-2', 'ДМ-3', 'ДМ-4', 'ДМ-2 ТП']),
    (13, 4, 1, 2, 'Разъем F', NULL, 0.22, 0.06, 0.01,
     ARRAY['F-6', 'F-6 обжим', 'F-59', 'F-11', 'F-11 обжим', 'F-6 компрессия',
           'F-11 компрессия', 'F-гнездо']),
    (14, 4, 1, 2, 'Разъем IEC', NULL, 0.35, 0.08, 0.01,
     ARRAY['IEC-штекер', 'IEC-гнездо', 'IEC угловой', 'IEC-F переходник']),
    (15, 4, 1, 2, 'Соединитель магистральный', NULL, 6.50, 1.20, 0.12,
     ARRAY['СМ-540', 'СМ-540/5', 'СМ-715', 'СМ-860', 'QR-540 pin', 'QR-715 pin']),
    (16, 4, 1, 2, 'Коннектор оптический', NULL, 2.40, 0.30, 0.01,
     ARRAY['SC/APC', 'SC/UPC', 'FC/APC', 'FC/UPC', 'LC/APC', 'LC/UPC']),
    (17, 4, 1, 2, 'Патч-корд оптический', '3 м', 5.60, 0.40, 0.03,
     ARRAY['SC/APC-SC/APC', 'SC/UPC-SC/UPC', 'FC/APC-SC/APC', 'LC/UPC-SC/UPC',
           'LC/APC-SC/APC']),
    (18, 5, 1, 6, 'Скоба кабельная', 'Упаковка 100 шт.', 1.80, 0.30, 0.30,
     ARRAY['4 мм', '5 мм', '6 мм', '7 мм', '8 мм', '10 мм', '12 мм', '14 мм']),
    (19, 5, 1, 6, 'Стяжка кабельная', 'Упаковка 100 шт.', 1.40, 0.45, 0.20,
     ARRAY['100х2.5', '150х3.6', '200х3.6', '250х4.8', '300х4.8', '370х7.6']),
    (20, 5, 1, 6, 'Дюбель-хомут', 'Упаковка 100 шт.', 6.20, 0.80, 0.50,
     ARRAY['5-10 мм', '11-18 мм', '19-25 мм', 'для плоского кабеля']),
    (21, 5, 1, 2, 'Анкер', NULL, 0.45, 0.20, 0.05,
     ARRAY['М6х40', 'М8х60', 'М10х80', 'М12х100', 'клиновой 6х60', 'клиновой 8х80']),
    (22, 5, 1, 2, 'Зажим натяжной', NULL, 2.80, 0.60, 0.15,
     ARRAY['ЗН-1', 'ЗН-2', 'ЗН-3', 'спиральный 5 мм', 'спиральный 8 мм']),
    (23, 7, 2, 2, 'Щит абонентский', NULL, 28.00, 6.00, 3.20,
     ARRAY['ЩА-1', 'ЩА-2', 'ЩА-3', 'ЩА-4', 'ЩА-2 металл', 'ЩА-4 металл']),
    (24, 7, 2, 2, 'Шкаф телекоммуникационный', NULL, 180.00, 45.00, 18.00,
     ARRAY['ШТ-6U', 'ШТ-9U', 'ШТ-12U', 'ШТ-15U', 'ШТ-18U', 'ШТ-22U']),
    (25, 7, 2, 2, 'Бокс распределительный', NULL, 12.50, 2.50, 0.90,
     ARRAY['КРТ-10', 'КРТ-20', 'КРТ-30', 'КРТН-10', 'КРТН-20']),
    (26, 8, 2, 2, 'Приемник оптический', NULL, 145.00, 35.00, 1.10,
     ARRAY['ОП-1', 'ОП-2', 'ОП-862', 'ОП-862 AGC', 'FR-200', 'FR-300']),
    (27, 8, 2, 2, 'Передатчик оптический', '1310 нм', 950.00, 150.00, 4.50,
     ARRAY['ОТ-1310/6', 'ОТ-1310/10', 'ОТ-1550/10', 'FT-1310']),
    (28, 8, 2, 2, 'Сплиттер оптический', 'PLC', 9.00, 6.50, 0.05,
     ARRAY['1х2', '1х4', '1х8', '1х16', '1х32', '1х64']),
    (29, 8, 2, 2, 'Муфта оптическая', NULL, 38.00, 12.00, 1.40,
     ARRAY['МТОК-А1', 'МТОК-Б1', 'МТОК-В2', 'МОГ-У', 'FOSC-H2']),
    (30, 9, 1, 1, 'Труба ПНД', NULL, 0.55, 0.35, 0.10,
     ARRAY['16 мм', '20 мм', '25 мм', '32 мм', '40 мм', '50 мм', '63 мм', '110 мм']),
    (31, 9, 1, 1, 'Гофротруба', NULL, 0.30, 0.12, 0.06,
     ARRAY['16 мм', '20 мм', '25 мм', '32 мм', '40 мм']),
    (32, 9, 1, 1, 'Кабель-канал', NULL, 0.70, 0.40, 0.09,
     ARRAY['16х16', '25х16', '40х16', '40х25', '60х40', '100х60']),
    (33, 3, 2, 2, 'Аттенюатор', NULL, 1.60, 0.15, 0.02,
     ARRAY['3 дБ', '6 дБ', '10 дБ', '12 дБ', '15 дБ', '20 дБ']),
    (34, 3, 2, 2, 'Фильтр', NULL, 4.80, 0.90, 0.05,
     ARRAY['ФНЧ-862', 'ФВЧ-47', 'ФР-1', 'ФР-2', 'ФР-5', 'ФР-8', 'ФР-10', 'ФР-12']),
    (35, 6, 2, 2, 'Блок питания усилителя', NULL, 24.00, 8.00, 0.60,
     ARRAY['БП-12', 'БП-18', 'БП-24', 'БП-60', 'БПД-2']),
    (36, 5, 1, 6, 'Термоусадка', 'Упаковка 10 м', 3.20, 0.70, 0.10,
     ARRAY['3/1.5', '6/3', '9/4.5', '12/6', '16/8', '20/10']),
    (37, 5, 1, 2, 'Кронштейн', NULL, 3.50, 1.10, 0.40,
     ARRAY['КР-1', 'КР-2', 'КР-3', 'КР-4', 'КР-5', 'КР-6']),
    (38, 9, 1, 1, 'Лоток кабельный', NULL, 4.20, 1.60, 1.10,
     ARRAY['50х50', '100х50', '150х50', '200х50', '300х50']),
    (39, 4, 1, 2, 'Заглушка', '75 Ом', 0.40, 0.10, 0.01,
     ARRAY['F', 'IEC', 'магистральная', 'F с токоблоком']),
    (40, 8, 2, 2, 'Кросс оптический', NULL, 42.00, 14.00, 2.10,
     ARRAY['ШКОС-8', 'ШКОС-16', 'ШКОС-24', 'ШКОС-32']),
    (41, 7, 2, 2, 'Ящик антивандальный', NULL, 55.00, 12.00, 6.50,
     ARRAY['ЯА-1', 'ЯА-2', 'ЯА-3', 'ЯА-4']),
    (42, 1, 1, 1, 'Кабель телефонный', NULL, 0.40, 0.30, 0.12,
     ARRAY['ТППэп 5х2х0.4', 'ТППэп 10х2х0.4', 'ТППэп 20х2х0.4', 'ТППэп 30х2х0.4',
           'ТППэп 50х2х0.4', 'ТППэп 100х2х0.4', 'КСПВ 2х0.5', 'КСПВ 4х0.5']),
    (43, 1, 1, 1, 'Провод установочный', NULL, 0.30, 0.25, 0.03,
     ARRAY['ПВ-1 1.5', 'ПВ-1 2.5', 'ПВ-3 4', 'ПуГВ 6', 'ПуГВ 10']);

-- One row per ware type, its key in the order of families and marks.
CREATE TEMP TABLE demo_ware AS
SELECT row_number() OVER (ORDER BY f.fam, m.ord)::integer AS waretype_id,
       f.fam, m.ord::integer AS ord, f.kind, f.grp, f.measure, f.name, m.mark, f.notice,
       f.weight, round(f.price0 + f.step * (m.ord - 1), 2) AS price
  FROM demo_family f, unnest(f.marks) WITH ORDINALITY AS m(mark, ord);

INSERT INTO zolt.WARETYPE (WARETYPE_ID, WAREKIND_ID, WAREGROUP_ID, MEASURE_ID, WARETYPENAME,
        WARETYPEMARK, NOTICE, FASTCODE, WEIGHT, WEIGHTMEASUREID)
SELECT waretype_id, kind, grp, measure, name, mark, notice,
       row_number() OVER (PARTITION BY grp, kind ORDER BY waretype_id), weight, 3
  FROM demo_ware;

-- The ware each required sub-kind is installed with.
CREATE TEMP TABLE demo_main AS
SELECT s.subkind, w.waretype_id, w.price, w.kind, w.measure
  FROM (VALUES (1, 'Кабель коаксиальный', 'QR-540'),
               (2, 'Кабель коаксиальный', 'RG-6U'),
               (3, 'Кабель оптический', 'ОКЛ-8'),
               (4, 'Усилитель магистральный', 'УМ-862'),
               (5, 'Усилитель домовой', 'УД-30'),
               (6, 'Ответвитель абонентский', 'ОТ-2/12'),
               (7, 'Разветвитель', 'РВ-3'),
               (8, 'Разъем F', 'F-6'),
               (9, 'Скоба кабельная', '6 мм'),
               (10, 'Щит абонентский', 'ЩА-2'),
               (11, 'Труба ПНД', '32 мм'),
               (12, 'Приемник оптический', 'ОП-862')) AS s(subkind, name, mark)
  JOIN demo_ware w ON w.name = s.name AND w.mark = s.mark;

-- Incoming control patterns of the main cable and amplifier ------------------

INSERT INTO zolt.INQUALITYCTRL_PATTERN (INQUALITYCTRL_PATTERN_ID, WARETYPE_ID, MEASURINGDEVICE,
        QUOTAVALUE, PARAM1, PARAM2, PARAM3, PARAM4, STRPARAM1, STRPARAM2)
SELECT 1, waretype_id, 'ELMI-9', 1300, 0, -120, 345, NULL, '0.870 ГГц', NULL
  FROM demo_main WHERE subkind = 1
UNION ALL
SELECT 2, waretype_id, 'ELMI-9', 33, NULL, NULL, NULL, 1, '88-860 МГц', 'отсутствует'
  FROM demo_main WHERE subkind = 4;

-- Composition patterns ------------------------------------------------------

INSERT INTO zolt.PATTERNGROUP (PATTERNGROUP_ID, DESCR, PARENTGROUP_ID) VALUES
    (1, 'Жилые дома', NULL),
    (2, 'Пятиэтажные', 1),
    (3, 'Девятиэтажные', 1),
    (4, 'Магистрали', NULL),
    (5, 'Оптика', NULL);

INSERT INTO zolt.SW_PATTERN (SW_PATTERN_ID, DESCR, NOTICE, PATTERNGROUP_ID) VALUES
    (1, 'Дом 5 эт. 4 под.', 'Стояки по подъездам, усилитель на чердаке', 2),
    (2, 'Дом 9 эт. 2 под.', 'Стояки по подъездам, усилитель в щитовой', 3),
    (3, 'Магистраль 300 м', 'Участок магистрали в кабельной канализации', 4),
    (4, 'Оптический узел', 'Узел на доме: приемник и ввод', 5);

INSERT INTO zolt.SW_PATTERNITEM (SW_PATTERNITEM_ID, SW_PATTERN_ID, SUBWAREKIND_ID, WAREKIND_ID,
        REQUIREDQUANT) VALUES
    (1, 1, 2, 1, 150),
    (2, 1, 1, 1, 40),
    (3, 1, 5, 6, 1),
    (4, 1, 6, 2, 4),
    (5, 1, 8, 4, 24),
    (6, 1, 9, 5, 2),
    (7, 1, 10, 7, 4),
    (8, 2, 2, 1, 220),
    (9, 2, 1, 1, 60),
    (10, 2, 5, 6, 1),
    (11, 2, 6, 2, 9),
    (12, 2, 7, 3, 2),
    (13, 2, 8, 4, 40),
    (14, 2, 9, 5, 3),
    (15, 2, 10, 7, 2),
    (16, 3, 1, 1, 300),
    (17, 3, 4, 6, 2),
    (18, 3, 11, 9, 300),
    (19, 4, 3, 1, 120),
    (20, 4, 12, 8, 1);

-- Construction objects: the city network, its districts, the sites and
-- their installation places ------------------------------------------------

INSERT INTO zolt.CONSTROBJTYPE (CONSTROBJTYPE_ID, DESCR) VALUES
    (4, 'Подсистема');

CREATE TEMP TABLE demo_site (site_id integer, no integer, district integer, street text,
                             short text, notice text);
INSERT INTO demo_site VALUES
    (6, 1, 2, 'ул. Советская', 'Советская', 'Реконструкция сети'),
    (7, 2, 2, 'ул. Барыкина', 'Барыкина', NULL),
    (8, 3, 3, 'ул. Крестьянская', 'Крестьянская', NULL),
    (9, 4, 3, 'ул. Жарковского', 'Жарковского', 'Новостройки'),
    (10, 5, 4, 'пр-т Ленина', 'Ленина', NULL),
    (11, 6, 4, 'ул. Кирова', 'Кирова', 'Оптический узел на д. 2'),
    (12, 7, 5, 'ул. Ильича', 'Ильича', NULL),
    (13, 8, 5, 'ул. Быховская', 'Быховская', 'Проектирование, монтаж не начат');

INSERT INTO zolt.CONSTROBJECT (CONSTROBJECT_ID, CONSTROBJECT_NAME, PARENTOBJECT_ID, NOTICE,
        CONSTROBJTYPE_ID) VALUES
    (1, 'Сеть КТВ г. Гомеля', NULL, 'Заказчик КУП "Гомельская городская телесеть"', 1),
    (2, 'Советский район', 1, NULL, 4),
    (3, 'Железнодорожный район', 1, NULL, 4),
    (4, 'Центральный район', 1, NULL, 4),
    (5, 'Новобелицкий район', 1, NULL, 4);

INSERT INTO zolt.CONSTROBJECT (CONSTROBJECT_ID, CONSTROBJECT_NAME, PARENTOBJECT_ID, NOTICE,
        CONSTROBJTYPE_ID)
SELECT site_id, street, district, notice, 2 FROM demo_site;

-- Six places per site: the trunk and five houses. A place is worked in one
-- month (months back, 0 = this month); the sites but the last are worked.
CREATE TEMP TABLE demo_place AS
SELECT 14 + (s.no - 1) * 6 + j AS place_id, s.site_id, s.no AS site_no, j,
       CASE WHEN j = 0 THEN 'Магистраль ' || s.street
            ELSE 'Дом ' || s.short || ' ' || (2 * j + s.no % 3 * 10 + 1) END AS name,
       CASE WHEN j = 0 THEN 3 WHEN (s.no + j) % 2 = 0 THEN 1 ELSE 2 END AS pattern,
       CASE WHEN s.no = 8 THEN NULL ELSE (s.no + j) % 5 END AS worked
  FROM demo_site s, generate_series(0, 5) AS j;

INSERT INTO zolt.CONSTROBJECT (CONSTROBJECT_ID, CONSTROBJECT_NAME, PARENTOBJECT_ID, NOTICE,
        CONSTROBJTYPE_ID)
SELECT place_id, name, site_id,
       CASE pattern WHEN 1 THEN '5 этажей, 4 подъезда' WHEN 2 THEN '9 этажей, 2 подъезда'
                    ELSE 'Кабельная канализация' END, 3
  FROM demo_place;

-- Required parts: the place's pattern, quantities varied a little by place;
-- the optical node of ул. Кирова also has the optical pattern.
INSERT INTO zolt.REQUIREDPART (REQUIREDPART_ID, WAREKIND_ID, SUBWAREKIND_ID, CONSTROBJECT_ID,
        REQUIREDQUANTITY, CURRENTQUANTITY, NOTICE)
SELECT row_number() OVER (ORDER BY p.place_id, i.SW_PATTERNITEM_ID), i.WAREKIND_ID,
       i.SUBWAREKIND_ID, p.place_id,
       CASE WHEN k.MEASURE_ID = 1
            THEN round(i.REQUIREDQUANT * (1 + (p.place_id * 7 + p.site_no) % 5 * 0.1))
            ELSE i.REQUIREDQUANT END,
       0, CASE WHEN i.SUBWAREKIND_ID = 4 THEN 'В колодцах по трассе' END
  FROM demo_place p
  JOIN zolt.SW_PATTERNITEM i
    ON i.SW_PATTERN_ID = p.pattern OR (i.SW_PATTERN_ID = 4 AND p.site_no = 6 AND p.j = 1)
  JOIN zolt.SUBWAREKIND k ON k.SUBWAREKIND_ID = i.SUBWAREKIND_ID;

-- Issues: what each worked place got, all of it in past months, half of it in
-- this month, from the card of the sub-kind's main ware.
CREATE TEMP TABLE demo_issue AS
SELECT p.site_id, p.site_no, p.worked AS k, p.place_id, r.REQUIREDPART_ID AS part_id,
       r.SUBWAREKIND_ID AS subkind, m.waretype_id, m.price,
       CASE WHEN p.worked = 0 THEN ceil(r.REQUIREDQUANTITY / 2) ELSE r.REQUIREDQUANTITY END
           AS quantity,
       sk.DESCR AS notice
  FROM demo_place p
  JOIN zolt.REQUIREDPART r ON r.CONSTROBJECT_ID = p.place_id
  JOIN zolt.SUBWAREKIND sk ON sk.SUBWAREKIND_ID = r.SUBWAREKIND_ID
  JOIN demo_main m ON m.subkind = r.SUBWAREKIND_ID
 WHERE p.worked IS NOT NULL;

-- Receipts ------------------------------------------------------------------
-- The main wares come in two big orders per supplier, five and two months
-- back, together 120 % and more of what is issued; the other wares in six
-- smaller orders a month from several suppliers.

CREATE TEMP TABLE demo_order (tmp integer, k integer, day integer, supplier integer,
                              storage integer, relateddoc text, notice text);
CREATE TEMP TABLE demo_item (tmp integer, waretype_id integer, quantity numeric,
                             price numeric, tax integer);

INSERT INTO demo_order VALUES
    (1, 5, 3, 2, 1, 'ТТН ГА 4120587', 'Кабель и арматура для монтажа сети'),
    (2, 5, 4, 3, 1, 'ТТН ГБ 0071244', 'Оборудование для монтажа сети'),
    (3, 2, 10, 2, 1, 'ТТН ГА 4120931', 'Кабель и арматура, вторая поставка'),
    (4, 2, 11, 3, 1, 'ТТН ГБ 0073318', 'Оборудование, вторая поставка');

INSERT INTO demo_item
SELECT o.tmp, m.waretype_id,
       CASE WHEN m.measure = 1 THEN ceil(t.q * o.share / 50) * 50 ELSE ceil(t.q * o.share) END,
       m.price, 20
  FROM (SELECT waretype_id, sum(quantity) AS q FROM demo_issue GROUP BY waretype_id) t
  JOIN demo_main m ON m.waretype_id = t.waretype_id
  JOIN (VALUES (1, 0.7, true), (2, 0.7, false), (3, 0.5, true), (4, 0.5, false))
       AS o(tmp, share, materials) ON o.materials = (m.kind IN (1, 4, 5, 9));

INSERT INTO demo_order
SELECT 4 + g, 5 - (g - 1) / 6, 2 + (g * 5) % 26,
       (ARRAY[2, 3, 6, 7, 8, 9])[1 + g % 6],
       CASE WHEN g % 4 = 0 THEN 2 WHEN g % 9 = 0 THEN 3 ELSE 1 END,
       'ТТН ' || (ARRAY['ГА', 'ГБ', 'ГВ', 'ГЕ', 'МК', 'ЭК'])[1 + g % 6] || ' '
           || lpad((407100 + g * 37)::text, 7, '0'),
       CASE WHEN g % 5 = 0 THEN 'Пополнение запаса' END
  FROM generate_series(1, 36) AS g;

-- Wares other than the main ones, picked across the nomenclature; later
-- orders bring some wares at a new price, which opens a second card.
CREATE TEMP TABLE demo_other AS
SELECT row_number() OVER (ORDER BY waretype_id) - 1 AS idx, w.*
  FROM demo_ware w
 WHERE w.waretype_id NOT IN (SELECT waretype_id FROM demo_main);

INSERT INTO demo_item
SELECT 4 + g, w.waretype_id,
       CASE w.measure WHEN 1 THEN 100 * (1 + (g + i) % 10)
                      WHEN 6 THEN 5 * (1 + (g + i) % 4)
                      ELSE 2 * (1 + (g * i) % 12) END,
       CASE WHEN g > 18 AND w.idx % 4 = 0 THEN round(w.price * 1.05, 2) ELSE w.price END,
       CASE WHEN (SELECT supplier FROM demo_order o WHERE o.tmp = 4 + g) = 9 THEN 0 ELSE 20 END
  FROM generate_series(1, 36) AS g,
       generate_series(1, 8) AS i,
       demo_other w
 WHERE i <= 3 + g % 6
   AND w.idx = (g * 31 + i * 17) % (SELECT count(*) FROM demo_other);

-- Orders numbered by date.
CREATE TEMP TABLE demo_order_key AS
SELECT tmp, row_number() OVER (ORDER BY pg_temp.demo_day(k, day), tmp)::integer AS id,
       pg_temp.demo_day(k, day) AS orderdate
  FROM demo_order;

INSERT INTO zolt.STOREORDER (STOREORDER_ID, STOREORDER_NO, ORDERDATE, SUPPLIER_ID,
        STORAGEPLACE_ID, CUR_ID, RELATEDDOC, NOTICE, ORDERSUM, STOREORDERTYPE_ID)
SELECT k.id, k.id, k.orderdate, o.supplier, o.storage, 112,
       o.relateddoc || ' от ' || to_char(k.orderdate, 'DD.MM.YYYY'), o.notice, 0, NULL
  FROM demo_order o JOIN demo_order_key k ON k.tmp = o.tmp;

-- A card per ware, price and tax percent, as receipts find or create them;
-- numbered, dated and placed by its first receipt.
CREATE TEMP TABLE demo_card AS
SELECT row_number() OVER (ORDER BY first_date, first_order, waretype_id, price)::integer
           AS card_id, c.*
  FROM (SELECT DISTINCT ON (i.waretype_id, i.price, i.tax)
               i.waretype_id, i.price, i.tax, k.orderdate AS first_date, k.id AS first_order,
               o.storage
          FROM demo_item i
          JOIN demo_order_key k ON k.tmp = i.tmp
          JOIN demo_order o ON o.tmp = i.tmp
         ORDER BY i.waretype_id, i.price, i.tax, k.orderdate, k.id) c;

INSERT INTO zolt.WARECARD (WARECARD_ID, WARETYPE_ID, STORAGEPLACE_ID, CARD_NO, CARDDATE,
        REGISTRATIONPRICE, TAXPERCENT, CURRENTQUANTITY, MINQUANTITY, CUR_ID, RACKCODE,
        CELLCODE, BARCODE, NOTICE, WARESTORETYPE_ID, WAREGRADE_ID, WARESTRUCTURE_ID,
        WAREDIMENSION_ID)
SELECT c.card_id, c.waretype_id, c.storage, c.card_id, c.first_date, c.price, c.tax, 0, 0, 112,
       'С-' || w.kind, lpad((1 + c.card_id % 24)::text, 2, '0'), NULL, NULL, 0, 0, 0, 0
  FROM demo_card c JOIN demo_ware w ON w.waretype_id = c.waretype_id;

INSERT INTO zolt.STOREORDERITEM (STOREORDERITEM_ID, STOREORDER_ID, ITEM_NO, WARECARD_ID,
        QUANTITY, PURCHASEPRICE, TAXPERCENT, IMPORTERPRICE, NOTICE)
SELECT row_number() OVER (ORDER BY k.id, i.waretype_id), k.id,
       row_number() OVER (PARTITION BY k.id ORDER BY i.waretype_id), c.card_id,
       i.quantity, i.price, i.tax, NULL, NULL
  FROM demo_item i
  JOIN demo_order_key k ON k.tmp = i.tmp
  JOIN demo_card c ON c.waretype_id = i.waretype_id AND c.price = i.price AND c.tax = i.tax;

-- Incoming control of the cable and amplifiers of the first deliveries (two
-- samples of each amplifier measured) ----------------------------------------

INSERT INTO zolt.INQUALITYCTRL (INQUALITYCTRL_ID, STOREORDER_ID, STOREORDERITEM_ID, WAREKIND_ID,
        DOC_NO, DOC_DATE, PERSON_ID, AIRTEMPERATURE, QUANTITY, MEASURINGDEVICE, QUOTAVALUE,
        COMMISIONDECISION, PARAM1, PARAM2, PARAM3, PARAM4, STRPARAM1, STRPARAM2)
SELECT row_number() OVER (ORDER BY i.STOREORDERITEM_ID), i.STOREORDER_ID, i.STOREORDERITEM_ID,
       w.kind, row_number() OVER (ORDER BY i.STOREORDERITEM_ID), s.ORDERDATE, 4, 18,
       CASE w.kind WHEN 6 THEN least(i.QUANTITY, 2) ELSE i.QUANTITY END, 'ELMI-9',
       CASE w.kind WHEN 1 THEN 1300 ELSE 33 END, 'Соответствует норме',
       CASE w.kind WHEN 1 THEN 0 END, CASE w.kind WHEN 1 THEN -120 END,
       CASE w.kind WHEN 1 THEN 345 END, CASE w.kind WHEN 6 THEN 1 END,
       CASE w.kind WHEN 1 THEN '0.870 ГГц' ELSE '88-860 МГц' END,
       CASE w.kind WHEN 6 THEN 'отсутствует' END
  FROM zolt.STOREORDERITEM i
  JOIN zolt.STOREORDER s ON s.STOREORDER_ID = i.STOREORDER_ID
  JOIN zolt.WARECARD c ON c.WARECARD_ID = i.WARECARD_ID
  JOIN demo_ware w ON w.waretype_id = c.WARETYPE_ID
 WHERE s.STOREORDER_ID IN (SELECT id FROM demo_order_key WHERE tmp IN (1, 2))
   AND w.kind IN (1, 6)
   AND c.WARETYPE_ID IN (SELECT waretype_id FROM demo_main);

-- Cable: a row per section of 345 m (the rest last) with a coefficient
-- between 1180 and 1300 in thousandths, the attenuation it gives rounded to a
-- whole number and the coefficient read back from it, noted with its drum of
-- 1000 m; amplifiers: the five test channels of each measured sample.
INSERT INTO zolt.INQ_CTRL_ITEM (IN_Q_CTRL_ID, INQUALITYCTRL_ID, PARAM1, PARAM2, PARAM3, PARAM4,
        PARAM5, NOTICE)
SELECT row_number() OVER (ORDER BY t.INQUALITYCTRL_ID, t.n, t.pos), t.INQUALITYCTRL_ID,
       t.p1, t.p2, CASE t.WAREKIND_ID WHEN 1 THEN round(t.p2 / t.p1, 3) ELSE t.p3 END,
       t.p4, t.p5, t.notice
  FROM (SELECT q.INQUALITYCTRL_ID, q.WAREKIND_ID, n, ch.pos,
               CASE q.WAREKIND_ID WHEN 1 THEN least(345, q.QUANTITY - (n - 1) * 345)
                                  ELSE ch.channel END AS p1,
               CASE q.WAREKIND_ID
                    WHEN 1 THEN round(least(345, q.QUANTITY - (n - 1) * 345)
                                      * (1180 + abs(hashtext(q.INQUALITYCTRL_ID || '/' || n))
                                                % 120000 / 1000.0))
                    ELSE ch.input END AS p2,
               ch.input + q.QUOTAVALUE AS p3,
               CASE q.WAREKIND_ID WHEN 1 THEN 0 ELSE q.QUOTAVALUE END AS p4,
               CASE q.WAREKIND_ID WHEN 1 THEN 0 ELSE q.PARAM4 END AS p5,
               CASE WHEN q.WAREKIND_ID = 1 THEN 'Бухта ' || (1 + (n - 1) * 345 / 1000)
                    WHEN ch.pos = 1 THEN 'Образец ' || n END AS notice
          FROM zolt.INQUALITYCTRL q
          CROSS JOIN generate_series(1, 200) AS n
          JOIN (VALUES (1, 1, 77), (2, 12, 77), (3, 21, 76), (4, 41, 76), (5, 69, 76))
               AS ch(pos, channel, input)
            ON q.WAREKIND_ID = 6 OR ch.pos = 1
         WHERE (q.WAREKIND_ID = 1 AND (n - 1) * 345 < q.QUANTITY)
            OR (q.WAREKIND_ID = 6 AND n <= q.QUANTITY)) t;

-- Invoices: one per site and month of work, to the site (type 2), with an
-- item per required part of the places worked that month ---------------------

CREATE TEMP TABLE demo_invoice AS
SELECT row_number() OVER (ORDER BY pg_temp.demo_day(k, 4 + site_no * 3), site_id)::integer AS id,
       site_id, site_no, k, pg_temp.demo_day(k, 4 + site_no * 3) AS invoicedate
  FROM (SELECT DISTINCT site_id, site_no, k FROM demo_issue) t;

INSERT INTO zolt.CONSTROBJINVOICE (CONSTROBJINVOICE_ID, INVOICETYPE_ID, CONSTROBJECT_ID, CUR_ID,
        CUSTOMERCOMP_ID, CONTRACTORCOMP_ID, WAYOFWORK_ID, KINDOFWORK_ID, COMMISSION_ID, DOCNO,
        INVOICEDATE, NOTICE, INVOICESUM)
SELECT v.id, 0, v.site_id, 112, 4, 1, 1, 1, 1 + v.id % 2, v.id, v.invoicedate,
       'Монтаж: ' || s.street, 0
  FROM demo_invoice v JOIN demo_site s ON s.site_id = v.site_id;

INSERT INTO zolt.CONSTROBJINVOICEITEM (CONSTROBJINVOICEITEM_ID, CONSTROBJINVOICE_ID, WARECARD_ID,
        REQUIREDPART_ID, CONSTROBJECT_ID, QUANTITY, ITEMCOST, NOTICE)
SELECT row_number() OVER (ORDER BY v.id, i.place_id, i.part_id), v.id, c.card_id, i.part_id,
       i.place_id, i.quantity, c.price, i.notice
  FROM demo_issue i
  JOIN demo_invoice v ON v.site_id = i.site_id AND v.k = i.k
  JOIN demo_card c ON c.waretype_id = i.waretype_id AND c.price = i.price AND c.tax = 20;

-- Month work acts: one per site and month of work, for the site and the
-- month's invoices. Lines: 1 materials (split by ware group below), 2 wages
-- with deductions 1 and 2, 4 transport, and 3 machines in every other act.

CREATE TEMP TABLE demo_act AS
SELECT v.id, v.site_id, v.site_no, v.k,
       (SELECT count(*) FROM demo_place p WHERE p.site_id = v.site_id AND p.worked = v.k) AS places
  FROM demo_invoice v;

INSERT INTO zolt.MONTHWORKACT (MONTHWORKACT_ID, KINDOFWORK_ID, WAYOFWORK_ID, CONSTROBJECT_ID,
        CUSTOMERCOMP_ID, CONTRACTORCOMP_ID, CUSTOMERPERSON_ID, CONTRACTORPERSON_ID, ACT_DATE,
        PERIOD_DATE, DOCNO, DOC_SUM, TAX_PRC)
SELECT a.id, 1, 1, a.site_id, 4, 1, 9, 5, pg_temp.demo_day(a.k, 28), pg_temp.demo_month(a.k),
       a.id, 0, 20
  FROM demo_act a;

INSERT INTO zolt.EXPENSELST (EXPENSELST_ID, MONTHWORKACT_ID, EXPENSEDESCR_ID, EXPENSELSTNO,
        EXPENSESUM, TAX_PRC, TAXSGN)
SELECT row_number() OVER (ORDER BY a.id, l.no), a.id, l.descr, l.no,
       CASE l.descr WHEN 1 THEN 0
                    WHEN 2 THEN 650 * a.places + 40 * a.site_no
                    WHEN 4 THEN 85 + 35 * a.places
                    ELSE 210 + 15 * a.site_no END,
       CASE l.descr WHEN 2 THEN 0 ELSE 20 END,
       CASE WHEN l.descr = 4 AND a.id % 3 = 0 THEN 0 ELSE 1 END
  FROM demo_act a
  JOIN (VALUES (1, 1), (2, 2), (3, 4), (4, 3)) AS l(no, descr)
    ON l.descr <> 3 OR a.id % 2 = 0;

INSERT INTO zolt.PERCDEDUCTIONLST (PERCDEDUCTIONLST_ID, EXPENSELST_ID, PERCENTDEDUCTION_ID,
        PERCDEDUCTION_SUM)
SELECT row_number() OVER (ORDER BY e.EXPENSELST_ID, d.id), e.EXPENSELST_ID, d.id, 0
  FROM zolt.EXPENSELST e, (VALUES (1), (2)) AS d(id)
 WHERE e.EXPENSEDESCR_ID = 2;

-- The materials line: the wares issued in the act's month to the places
-- below the act's object, by ware group.
INSERT INTO zolt.WAREEXPENSELST (WAREEXPENSELST_ID, EXPENSELST_ID, WAREGROUP_ID, SUMVALUE)
SELECT row_number() OVER (ORDER BY e.EXPENSELST_ID, t.WAREGROUP_ID), e.EXPENSELST_ID,
       t.WAREGROUP_ID, sum(ii.QUANTITY * ii.ITEMCOST)
  FROM zolt.EXPENSELST e
  JOIN zolt.MONTHWORKACT a ON a.MONTHWORKACT_ID = e.MONTHWORKACT_ID
  JOIN zolt.CONSTROBJECT o ON o.PARENTOBJECT_ID = a.CONSTROBJECT_ID AND o.CONSTROBJTYPE_ID = 3
  JOIN zolt.CONSTROBJINVOICEITEM ii ON ii.CONSTROBJECT_ID = o.CONSTROBJECT_ID
  JOIN zolt.CONSTROBJINVOICE inv ON inv.CONSTROBJINVOICE_ID = ii.CONSTROBJINVOICE_ID
  JOIN zolt.WARECARD c ON c.WARECARD_ID = ii.WARECARD_ID
  JOIN zolt.WARETYPE t ON t.WARETYPE_ID = c.WARETYPE_ID
 WHERE e.EXPENSEDESCR_ID = 1
   AND inv.INVOICEDATE BETWEEN a.PERIOD_DATE
                           AND (a.PERIOD_DATE + interval '1 month - 1 day')::date
 GROUP BY e.EXPENSELST_ID, t.WAREGROUP_ID;

-- Summary acts: the first four sites gather their acts of three to five
-- months back; the acts of the last two months stay open.
INSERT INTO zolt.COMMONWORKACT (COMMONWORKACT_ID, DIRECTOR_ID, CUSTOMERPERSON_ID,
        CONTRACTORPERSON_ID, CONSTROBJECT_ID, WAYOFWORK_ID, KINDOFWORK_ID, CUSTOMERCOMP_ID,
        CONTRACTORCOMP_ID, DOC_DATE, DOC_NO, DOC_SUM, TAX_PRC)
SELECT row_number() OVER (ORDER BY s.no), 1, 9, 5, s.site_id, 1, 1, 4, 1,
       pg_temp.demo_day(2, 28), row_number() OVER (ORDER BY s.no), 0, 20
  FROM demo_site s
 WHERE s.no <= 4;

INSERT INTO zolt.COMMONWORKACTITEM (COMMONWORKACTITEM_ID, COMMONWORKACT_ID, MONTHWORKACT_ID)
SELECT row_number() OVER (ORDER BY c.COMMONWORKACT_ID, a.id), c.COMMONWORKACT_ID, a.id
  FROM zolt.COMMONWORKACT c
  JOIN demo_act a ON a.site_id = c.CONSTROBJECT_ID AND a.k >= 2;

INSERT INTO zolt.ADDEXPENCE (ADDEXPENCE_ID, COMMONWORKACT_ID, EXPENSEDESCR_ID, ADDEXPENCESUM,
        EQUIPSGN)
SELECT row_number() OVER (ORDER BY c.COMMONWORKACT_ID, x.descr), c.COMMONWORKACT_ID, x.descr,
       x.amount + 25 * c.COMMONWORKACT_ID, x.equip
  FROM zolt.COMMONWORKACT c, (VALUES (4, 140.00, 0), (5, 320.00, 1)) AS x(descr, amount, equip)
 WHERE c.COMMONWORKACT_ID <= 3;

-- Delivery applications ------------------------------------------------------
-- Older ones are fulfilled; the open ones order what the site ул. Быховская
-- still needs, spread over its places.

INSERT INTO zolt.DELIVERYAPPLICATION (DELIVERYAPPLICATION_ID, DOC_NO, DOC_DATE, SUPPLIER_ID,
        CUR_ID, PERSON_ID, STATE_SGN, ADD_DOC_NO, ADD_DOC_INFO, DOC_SUM, TAX_SUM)
SELECT a.id, a.id, pg_temp.demo_day(a.k, a.day), a.supplier, 112, 3, a.state, a.add_no,
       a.add_info, 0, 0
  FROM (VALUES (1, 5, 1, 2, 0, 'ГА 4120587', 'п/п № 41 от ' || to_char(pg_temp.demo_day(5, 1), 'DD.MM.YYYY')),
               (2, 5, 2, 3, 0, 'ГБ 0071244', 'п/п № 42 от ' || to_char(pg_temp.demo_day(5, 2), 'DD.MM.YYYY')),
               (3, 2, 6, 2, 0, 'ГА 4120931', 'п/п № 97 от ' || to_char(pg_temp.demo_day(2, 7), 'DD.MM.YYYY')),
               (4, 2, 7, 3, 0, 'ГБ 0073318', 'п/п № 98 от ' || to_char(pg_temp.demo_day(2, 8), 'DD.MM.YYYY')),
               (5, 0, 2, 2, 1, 'ГА 4121206', 'п/п № 130 от ' || to_char(pg_temp.demo_day(0, 3), 'DD.MM.YYYY')),
               (6, 0, 3, 3, 1, 'ГБ 0074102', 'п/п № 131 от ' || to_char(pg_temp.demo_day(0, 4), 'DD.MM.YYYY')))
       AS a(id, k, day, supplier, state, add_no, add_info);

-- Lines: the main ware of each sub-kind the application's places need;
-- materials from supplier 2, equipment from supplier 3.
CREATE TEMP TABLE demo_app_line AS
SELECT row_number() OVER (ORDER BY a.id, m.subkind)::integer AS line_id, a.id AS app_id,
       a.site_id, m.subkind, m.waretype_id, m.price
  FROM (VALUES (1, 6), (2, 6), (3, 9), (4, 9), (5, 13), (6, 13)) AS a(id, site_id)
  JOIN demo_main m ON (a.id % 2 = 1) = (m.kind IN (1, 4, 5, 9))
 WHERE EXISTS (SELECT 1 FROM zolt.REQUIREDPART r JOIN demo_place p ON p.place_id = r.CONSTROBJECT_ID
                WHERE p.site_id = a.site_id AND r.SUBWAREKIND_ID = m.subkind);

INSERT INTO zolt.DELIVERYAPPLST (DELIVERYAPPLST_ID, DELIVERYAPPLICATION_ID, WARETYPE_ID, WARECOST,
        TAX_PERC, SHORTNOTICE)
SELECT line_id, app_id, waretype_id, price, 20,
       CASE WHEN subkind IN (4, 12) THEN 'Под заказ' END
  FROM demo_app_line;

INSERT INTO zolt.DELIVERYAPPBYCONSTROBJ (DELIVERYAPPLST_ID, CONSTROBJECT_ID, WAREQUANTITY)
SELECT l.line_id, p.place_id, sum(r.REQUIREDQUANTITY)
  FROM demo_app_line l
  JOIN demo_place p ON p.site_id = l.site_id
  JOIN zolt.REQUIREDPART r ON r.CONSTROBJECT_ID = p.place_id AND r.SUBWAREKIND_ID = l.subkind
 GROUP BY l.line_id, p.place_id;

-- Application user DEMO and its working configuration -----------------------

INSERT INTO zolt.APP_USER (USER_ID, STATUS_ID, LOGIN_NAME, CREATED, VALID_TO, NOTICE) VALUES
    (1, 1, 'DEMO', pg_temp.demo_month(6), DATE '4712-12-31', 'Демонстрационный пользователь');

-- Own firm and its account, the central store, supplier ЗАО "Кабельные
-- системы", customer the network owner, contractor the own firm, the kind
-- and way of work of the acts, tax 20 %, currency 112, the current month.
INSERT INTO zolt.MAIN_CFG (CFG_ID, USER_ID, WORK_DATE, BANKACC_ID, COMPANY_ID, CUSTOMERCOMP_ID,
        CONTRACTORCOMP_ID, KINDOFWORK_ID, WAYOFWORK_ID, TAX_PERCENT, CUR_ID, STORAGE_PLACE_ID,
        PERIODFROMTYPE, PERIODTOTYPE, MAINSUPPLIER_ID) VALUES
    (1, 1, current_date, 1, 1, 4, 1, 1, 1, 20, 112, 1, 1, 1, 2);

-- Stored derived values, computed as the program computes them ---------------

-- card stock: received minus issued
UPDATE zolt.WARECARD c
   SET CURRENTQUANTITY =
         coalesce((SELECT sum(QUANTITY) FROM zolt.STOREORDERITEM i WHERE i.WARECARD_ID = c.WARECARD_ID), 0)
       - coalesce((SELECT sum(QUANTITY) FROM zolt.CONSTROBJINVOICEITEM i WHERE i.WARECARD_ID = c.WARECARD_ID), 0);

-- issued quantity of a required part: its invoice items from cards of its kind
UPDATE zolt.REQUIREDPART rp
   SET CURRENTQUANTITY = coalesce((
         SELECT sum(ii.QUANTITY)
           FROM zolt.CONSTROBJINVOICEITEM ii
           JOIN zolt.WARECARD c ON c.WARECARD_ID = ii.WARECARD_ID
           JOIN zolt.WARETYPE t ON t.WARETYPE_ID = c.WARETYPE_ID
          WHERE ii.CONSTROBJECT_ID = rp.CONSTROBJECT_ID
            AND ii.REQUIREDPART_ID = rp.REQUIREDPART_ID
            AND t.WAREKIND_ID = rp.WAREKIND_ID), 0);

-- store-order sums: quantity x purchase price, without tax, stored to two
-- decimals as the server stores the bound total
UPDATE zolt.STOREORDER s
   SET ORDERSUM = coalesce((SELECT sum(coalesce(QUANTITY, 0) * coalesce(PURCHASEPRICE, 0))
                              FROM zolt.STOREORDERITEM i WHERE i.STOREORDER_ID = s.STOREORDER_ID), 0);

-- invoice sums: quantity x item cost
UPDATE zolt.CONSTROBJINVOICE v
   SET INVOICESUM = coalesce((SELECT sum(coalesce(QUANTITY, 0) * coalesce(ITEMCOST, 0))
                                FROM zolt.CONSTROBJINVOICEITEM i
                               WHERE i.CONSTROBJINVOICE_ID = v.CONSTROBJINVOICE_ID), 0);

-- materials lines: the sum of their split by ware group
UPDATE zolt.EXPENSELST e
   SET EXPENSESUM = coalesce((SELECT sum(SUMVALUE) FROM zolt.WAREEXPENSELST w
                               WHERE w.EXPENSELST_ID = e.EXPENSELST_ID), 0)
 WHERE e.EXPENSEDESCR_ID = 1;

-- deductions: stored to two decimals
UPDATE zolt.PERCDEDUCTIONLST l
   SET PERCDEDUCTION_SUM = (SELECT round(e.EXPENSESUM * p.MAINPERCENT / 100, 2)
                              FROM zolt.EXPENSELST e, zolt.PERCENTDEDUCTION p
                             WHERE e.EXPENSELST_ID = l.EXPENSELST_ID
                               AND p.PERCENTDEDUCTION_ID = l.PERCENTDEDUCTION_ID);

-- month act sums: all lines plus all deductions, each deduction in whole units
UPDATE zolt.MONTHWORKACT a
   SET DOC_SUM = coalesce((SELECT sum(EXPENSESUM) FROM zolt.EXPENSELST e
                            WHERE e.MONTHWORKACT_ID = a.MONTHWORKACT_ID), 0)
               + coalesce((SELECT sum(round(e.EXPENSESUM * p.MAINPERCENT / 100, 0))
                             FROM zolt.EXPENSELST e
                             JOIN zolt.PERCDEDUCTIONLST l ON l.EXPENSELST_ID = e.EXPENSELST_ID
                             JOIN zolt.PERCENTDEDUCTION p ON p.PERCENTDEDUCTION_ID = l.PERCENTDEDUCTION_ID
                            WHERE e.MONTHWORKACT_ID = a.MONTHWORKACT_ID), 0);

-- summary act sums: the lines carried into the summary act (TAXSGN 1) of the
-- gathered acts and their stored deductions, rounded to two decimals
UPDATE zolt.COMMONWORKACT c
   SET DOC_SUM = round(
         coalesce((SELECT sum(e.EXPENSESUM)
                     FROM zolt.EXPENSELST e
                     JOIN zolt.COMMONWORKACTITEM i ON i.MONTHWORKACT_ID = e.MONTHWORKACT_ID
                    WHERE i.COMMONWORKACT_ID = c.COMMONWORKACT_ID AND e.TAXSGN = 1), 0)
       + coalesce((SELECT sum(l.PERCDEDUCTION_SUM)
                     FROM zolt.EXPENSELST e
                     JOIN zolt.PERCDEDUCTIONLST l ON l.EXPENSELST_ID = e.EXPENSELST_ID
                     JOIN zolt.COMMONWORKACTITEM i ON i.MONTHWORKACT_ID = e.MONTHWORKACT_ID
                    WHERE i.COMMONWORKACT_ID = c.COMMONWORKACT_ID AND e.TAXSGN = 1), 0), 2);

-- application sums: rounded sum and tax over its lines
UPDATE zolt.DELIVERYAPPLICATION d
   SET DOC_SUM = coalesce(x.S, 0),
       TAX_SUM = coalesce(x.T, 0)
  FROM (SELECT l.DELIVERYAPPLICATION_ID,
               round(sum(l.WARECOST * coalesce(q.Q, 0)), 2) AS S,
               round(sum(l.WARECOST * coalesce(q.Q, 0) * l.TAX_PERC / 100), 2) AS T
          FROM zolt.DELIVERYAPPLST l
          LEFT JOIN (SELECT DELIVERYAPPLST_ID, sum(WAREQUANTITY) AS Q
                       FROM zolt.DELIVERYAPPBYCONSTROBJ GROUP BY DELIVERYAPPLST_ID) q
            ON q.DELIVERYAPPLST_ID = l.DELIVERYAPPLST_ID
         GROUP BY l.DELIVERYAPPLICATION_ID) x
 WHERE x.DELIVERYAPPLICATION_ID = d.DELIVERYAPPLICATION_ID;

DROP TABLE demo_family, demo_ware, demo_main, demo_site, demo_place, demo_issue, demo_order,
    demo_item, demo_other, demo_order_key, demo_card, demo_invoice, demo_act, demo_app_line;
