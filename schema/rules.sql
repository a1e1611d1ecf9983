-- The office's rules, kept by the database whoever writes: the program, another client, a
-- second clerk at the same moment, at whatever isolation level a client chooses. Loaded after
-- install.sql, and again by upgrade.sql on a database of an earlier version: every statement
-- here replaces what it defines, so running it twice changes nothing.
--
--   an accepted record is frozen       trigger smena_rules, trigger smena_gds_use_rules,
--                                      divide_between_person
--   only acceptance accepts            smena__accept_row_hwo (runs as the owner), may_accept;
--                                      a new record comes as 'no', nothing else writes ok
--   quantities are whole               smena_rules: no negative or missing quantity or
--                                      rejects, no more rejects than pieces
--   a requisition line is never made   check_line_need, called by smena_rules for a record's
--   beyond its need                    change, and by operation_rules for a process's change
--   acceptance needs its materials     smena__accept_row_hwo, smena_gds_use_rules
--
-- Concurrent writers meet at rows of accounts_dep.rule_guard: every change that a rule counts
-- updates the guard row of what it counts (a process, a requisition line, a record) before it
-- counts. A second writer waits for the first; then, at READ COMMITTED, it counts afresh and
-- sees the first one's rows, and at REPEATABLE READ or SERIALIZABLE, whose snapshot cannot see
-- them, its update of the same guard row fails with a serialization error. A row lock alone
-- would not do: a snapshot taken before the other's commit would still count without it.
-- Guards are taken in one order (processes, then lines, each by key), so writers of the same
-- kind never wait for each other in a circle.
--
-- The refusals are the program's own texts: the program shows the server's message as it is.

SET client_min_messages = warning;

CREATE TABLE IF NOT EXISTS accounts_dep.rule_guard (
    s_kind "char" NOT NULL,   -- 'P' a process, 'L' a requisition line, 'R' a shift record
    id bigint NOT NULL,
    n bigint NOT NULL DEFAULT 0,   -- changes counted so far; only its row versions matter
    PRIMARY KEY (s_kind, id)
);

-- Updates the guard rows of the given keys, in key order. Runs as the owner: no login writes
-- the guards itself.
CREATE OR REPLACE FUNCTION accounts_dep.guard_rows(p_kind "char", p_ids bigint[]) RETURNS void
    LANGUAGE sql SECURITY DEFINER
    SET search_path = pg_catalog
    AS $$
    INSERT INTO accounts_dep.rule_guard AS g (s_kind, id, n)
    SELECT p_kind, k, 1
    FROM (SELECT DISTINCT k FROM unnest(p_ids) k WHERE k IS NOT NULL) keys
    ORDER BY k
    ON CONFLICT (s_kind, id) DO UPDATE SET n = g.n + 1
$$;

-- Whether the current user may mark a record accepted: the owner of the records (acceptance
-- runs with its rights) and superusers, who are members of every role.
CREATE OR REPLACE FUNCTION accounts_dep.may_accept() RETURNS boolean
    LANGUAGE sql STABLE
    SET search_path = pg_catalog
    AS $$
    SELECT pg_has_role(current_user, c.relowner, 'MEMBER')
    FROM pg_class c
    WHERE c.oid = 'accounts_dep.smena'::regclass
$$;

-- Made on a requisition line, as mnf_doc.v_requisition_item_made counts it (good pieces of the
-- records at the last operation of a process), leaving out one record (p_except, or none).
-- A process's change counts the line as it was before, too: the operations p_drop taken out of
-- the table, the rows p_add (id, id_proc_tech, orderby) put in. Volatile on purpose: at READ
-- COMMITTED each count then sees what committed before it.
CREATE OR REPLACE FUNCTION accounts_dep.line_made(p_id_doc_item numeric, p_except integer,
                                                  p_drop integer[] DEFAULT NULL,
                                                  p_add jsonb DEFAULT NULL) RETURNS numeric
    LANGUAGE sql VOLATILE
    SET search_path = pg_catalog
    AS $$
    WITH ops AS NOT MATERIALIZED (
        SELECT o.id, o.id_proc_tech::numeric AS id_proc_tech, o.orderby
        FROM mnf_operation.operation o
        WHERE p_drop IS NULL OR o.id <> ALL (p_drop)
        UNION ALL
        SELECT a.id, a.id_proc_tech, a.orderby
        FROM jsonb_to_recordset(coalesce(p_add, '[]')) AS a(id integer, id_proc_tech numeric,
                                                            orderby integer))
    SELECT coalesce(sum(s.kol_vo - s.brak), 0)
    FROM accounts_dep.smena s
    JOIN ops o ON o.id = s.o_id
    WHERE s.id_doc_item = p_id_doc_item
      AND s.id IS DISTINCT FROM p_except
      AND NOT EXISTS (SELECT 1 FROM ops o2
                      WHERE o2.id_proc_tech = o.id_proc_tech AND o2.orderby > o.orderby)
$$;

-- Whether an operation is the last of its process, the one whose good pieces are made.
CREATE OR REPLACE FUNCTION accounts_dep.operation_is_last(p_id_operation integer) RETURNS boolean
    LANGUAGE sql VOLATILE
    SET search_path = pg_catalog
    AS $$
    SELECT EXISTS (SELECT 1 FROM mnf_operation.operation o
                   WHERE o.id = p_id_operation
                     AND NOT EXISTS (SELECT 1 FROM mnf_operation.operation o2
                                     WHERE o2.id_proc_tech = o.id_proc_tech
                                       AND o2.orderby > o.orderby))
$$;

-- A record changes from (line, operation, quantity, rejects) p_old_* to p_new_* (the old ones
-- null for a new record, the new ones null for a deleted one). Refused when a line it was or
-- comes on would then be made beyond its need and the change makes it grow; and, as the editor
-- bounds the quantity it offers, when the record's quantity, new or grown or moved, is above
-- what its line still needs apart from itself. A line overdone before these rules keeps its
-- records editable as long as a change makes it no worse. Runs as the owner: it reads the line
-- and takes the guards, which the clerks have no right to.
DROP FUNCTION IF EXISTS accounts_dep.check_line_need(integer, numeric, numeric);
CREATE OR REPLACE FUNCTION accounts_dep.check_line_need(
        p_id_smena integer,
        p_old_line numeric, p_old_op integer, p_old_qty numeric, p_old_brak numeric,
        p_new_line numeric, p_new_op integer, p_new_qty numeric, p_new_brak numeric)
    RETURNS void
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, public
    AS $$
DECLARE
    lines bigint[];
    procs bigint[];
    held bigint[] := '{}';
    line bigint;
    ordered numeric;
    others numeric;
    now_part numeric;
    was_part numeric;
BEGIN
    lines := ARRAY(SELECT DISTINCT l FROM unnest(ARRAY[p_old_line, p_new_line]::bigint[]) l
                   WHERE coalesce(l, 0) <> 0 ORDER BY l);
    IF cardinality(lines) = 0 THEN
        RETURN;
    END IF;
    -- The processes of the operations first: a process's change counts its lines under the
    -- same guard. Read again after waiting: a process may have taken the operation meanwhile.
    LOOP
        procs := ARRAY(SELECT DISTINCT o.id_proc_tech::bigint FROM mnf_operation.operation o
                       WHERE o.id IN (p_old_op, p_new_op) AND o.id_proc_tech IS NOT NULL);
        EXIT WHEN procs <@ held;
        PERFORM accounts_dep.guard_rows('P', ARRAY(SELECT unnest(procs) EXCEPT
                                                   SELECT unnest(held)));
        held := held || procs;
    END LOOP;
    PERFORM accounts_dep.guard_rows('L', lines);

    FOREACH line IN ARRAY lines LOOP
        SELECT ri.f_qty INTO ordered FROM mnf_doc.requisition_item ri WHERE ri.id = line;
        CONTINUE WHEN NOT FOUND;
        others := accounts_dep.line_made(line, p_id_smena);
        now_part := CASE WHEN p_new_line = line AND accounts_dep.operation_is_last(p_new_op)
                         THEN p_new_qty - p_new_brak ELSE 0 END;
        was_part := CASE WHEN p_old_line = line AND accounts_dep.operation_is_last(p_old_op)
                         THEN p_old_qty - p_old_brak ELSE 0 END;
        IF others + now_part > ordered AND now_part > was_part THEN
            RAISE EXCEPTION 'Количество изделий не может быть больше требуемого!';
        END IF;
        IF p_new_line = line AND p_new_qty > ordered - others
           AND (p_old_line IS DISTINCT FROM line OR p_old_op IS DISTINCT FROM p_new_op
                OR p_new_qty > coalesce(p_old_qty, 0)) THEN
            RAISE EXCEPTION 'Количество изделий не может быть больше требуемого!';
        END IF;
    END LOOP;
END
$$;

-- Shift records: an accepted one is neither changed nor deleted; only acceptance makes one
-- accepted and a new one comes as 'no'; quantities and rejects are whole; a record on a
-- requisition line stays within what the line needs.
CREATE OR REPLACE FUNCTION accounts_dep.smena_rules() RETURNS trigger
    LANGUAGE plpgsql
    SET search_path = pg_catalog, public
    AS $$
BEGIN
    IF TG_OP = 'DELETE' THEN
        IF OLD.ok = 'ok' THEN
            RAISE EXCEPTION 'Запись журнала № % уже принята: удалить её нельзя', OLD.id;
        END IF;
        -- Only a row written before these rules (rejects above its pieces) can raise a line's
        -- count by going.
        IF OLD.brak > OLD.kol_vo THEN
            PERFORM accounts_dep.check_line_need(OLD.id, OLD.id_doc_item, OLD.o_id, OLD.kol_vo,
                                                 OLD.brak, NULL, NULL, NULL, NULL);
        END IF;
        RETURN OLD;
    END IF;
    IF TG_OP = 'UPDATE' AND OLD.ok = 'ok' THEN
        IF NEW IS DISTINCT FROM OLD THEN
            RAISE EXCEPTION 'Запись журнала № % уже принята: изменить её нельзя', OLD.id;
        END IF;
        RETURN NEW;
    END IF;
    IF NEW.ok = 'ok' THEN
        IF NOT accounts_dep.may_accept() THEN
            RAISE EXCEPTION 'Запись журнала № % принимает только приемка (команда «Принять»)',
                NEW.id;
        END IF;
    ELSIF NEW.ok IS DISTINCT FROM (CASE TG_OP WHEN 'INSERT' THEN 'no' ELSE OLD.ok END)
          AND NOT accounts_dep.may_accept() THEN
        -- Anything but 'no' would read as accepted to one client or another ('да', 'OK').
        RAISE EXCEPTION 'Новая запись журнала отмечается «no»; отметку «ok» ставит только '
                        'приемка (команда «Принять»)';
    END IF;
    IF TG_OP = 'INSERT' OR NEW.kol_vo IS DISTINCT FROM OLD.kol_vo
       OR NEW.brak IS DISTINCT FROM OLD.brak THEN
        IF NEW.kol_vo IS NULL OR NEW.brak IS NULL OR NEW.kol_vo < 0 OR NEW.brak < 0 THEN
            RAISE EXCEPTION 'Количество изделий и брак записи журнала — числа от 0 и больше';
        END IF;
        IF NEW.brak > NEW.kol_vo THEN
            RAISE EXCEPTION 'Брак не может быть больше количества изделий!';
        END IF;
    END IF;
    -- A shift record's hours are a day's at most, as the editor takes them: they are paid.
    IF (TG_OP = 'INSERT' OR NEW.time IS DISTINCT FROM OLD.time)
       AND (NEW.time < 0 OR NEW.time > 24) THEN
        RAISE EXCEPTION 'Время работы не может быть больше 24 часов! Поле «Время» принимает '
                        'целое число часов от 0 до 24.';
    END IF;
    IF TG_OP = 'INSERT' THEN
        PERFORM accounts_dep.check_line_need(NEW.id, NULL, NULL, NULL, NULL, NEW.id_doc_item,
                                             NEW.o_id, NEW.kol_vo, NEW.brak);
    ELSIF NEW.kol_vo IS DISTINCT FROM OLD.kol_vo OR NEW.brak IS DISTINCT FROM OLD.brak
          OR NEW.o_id IS DISTINCT FROM OLD.o_id
          OR NEW.id_doc_item IS DISTINCT FROM OLD.id_doc_item THEN
        PERFORM accounts_dep.check_line_need(NEW.id, OLD.id_doc_item, OLD.o_id, OLD.kol_vo,
                                             OLD.brak, NEW.id_doc_item, NEW.o_id, NEW.kol_vo,
                                             NEW.brak);
    END IF;
    RETURN NEW;
END
$$;
DROP TRIGGER IF EXISTS smena_rules ON accounts_dep.smena;
CREATE TRIGGER smena_rules BEFORE INSERT OR UPDATE OR DELETE ON accounts_dep.smena
    FOR EACH ROW EXECUTE FUNCTION accounts_dep.smena_rules();

-- A process's change (an operation added, removed, moved to another place or process) decides
-- anew which records make their lines' pieces. Refused when a line would then be made beyond
-- its need and the change makes it grow. Per statement, with the operations before and after
-- the change; runs as the owner, for the guards.
CREATE OR REPLACE FUNCTION accounts_dep.operation_rules() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, public
    AS $$
DECLARE
    gone jsonb := '[]';   -- rows as they were: removed ones, and the old side of changed ones
    came jsonb := '[]';   -- rows as they are: added ones, and the new side of changed ones
    was jsonb;
    procs bigint[];
    lines bigint[];
    line bigint;
    ordered numeric;
    made numeric;
BEGIN
    IF TG_OP IN ('DELETE', 'UPDATE') THEN
        SELECT coalesce(jsonb_agg(jsonb_build_object('id', r.id, 'id_proc_tech', r.id_proc_tech,
                                                     'orderby', r.orderby)), '[]')
        INTO gone FROM old_rows r;
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') THEN
        SELECT coalesce(jsonb_agg(jsonb_build_object('id', r.id, 'id_proc_tech', r.id_proc_tech,
                                                     'orderby', r.orderby)), '[]')
        INTO came FROM new_rows r;
    END IF;
    -- A change of the price, type or item leaves every count as it was: only rows whose place
    -- (process, position) changed count.
    IF TG_OP = 'UPDATE' THEN
        was := gone;
        SELECT coalesce(jsonb_agg(g), '[]') INTO gone FROM jsonb_array_elements(was) g
        WHERE NOT came @> jsonb_build_array(g);
        SELECT coalesce(jsonb_agg(c), '[]') INTO came FROM jsonb_array_elements(came) c
        WHERE NOT was @> jsonb_build_array(c);
    END IF;
    procs := ARRAY(SELECT DISTINCT (x ->> 'id_proc_tech')::bigint
                   FROM jsonb_array_elements(gone || came) x
                   WHERE x ->> 'id_proc_tech' IS NOT NULL);
    IF cardinality(procs) = 0 THEN
        RETURN NULL;
    END IF;
    PERFORM accounts_dep.guard_rows('P', procs);
    -- The lines with records at operations of those processes, then or now.
    lines := ARRAY(SELECT DISTINCT s.id_doc_item::bigint FROM accounts_dep.smena s
                   WHERE coalesce(s.id_doc_item, 0) <> 0
                     AND (s.o_id IN (SELECT o.id FROM mnf_operation.operation o
                                     WHERE o.id_proc_tech = ANY (procs))
                          OR s.o_id IN (SELECT (x ->> 'id')::integer
                                        FROM jsonb_array_elements(gone) x))
                   ORDER BY 1);
    IF cardinality(lines) = 0 THEN
        RETURN NULL;
    END IF;
    PERFORM accounts_dep.guard_rows('L', lines);
    FOREACH line IN ARRAY lines LOOP
        SELECT ri.f_qty INTO ordered FROM mnf_doc.requisition_item ri WHERE ri.id = line;
        CONTINUE WHEN NOT FOUND;
        made := accounts_dep.line_made(line, NULL);
        IF made > ordered
           AND made > accounts_dep.line_made(line, NULL,
                                             ARRAY(SELECT (x ->> 'id')::integer
                                                   FROM jsonb_array_elements(came) x),
                                             gone) THEN
            RAISE EXCEPTION 'Количество изделий не может быть больше требуемого!';
        END IF;
    END LOOP;
    RETURN NULL;
END
$$;
DROP TRIGGER IF EXISTS operation_rules_insert ON mnf_operation.operation;
DROP TRIGGER IF EXISTS operation_rules_update ON mnf_operation.operation;
DROP TRIGGER IF EXISTS operation_rules_delete ON mnf_operation.operation;
CREATE TRIGGER operation_rules_insert AFTER INSERT ON mnf_operation.operation
    REFERENCING NEW TABLE AS new_rows
    FOR EACH STATEMENT EXECUTE FUNCTION accounts_dep.operation_rules();
CREATE TRIGGER operation_rules_update AFTER UPDATE ON mnf_operation.operation
    REFERENCING OLD TABLE AS old_rows NEW TABLE AS new_rows
    FOR EACH STATEMENT EXECUTE FUNCTION accounts_dep.operation_rules();
CREATE TRIGGER operation_rules_delete AFTER DELETE ON mnf_operation.operation
    REFERENCING OLD TABLE AS old_rows
    FOR EACH STATEMENT EXECUTE FUNCTION accounts_dep.operation_rules();

-- Material rows of an accepted record are what it was accepted with. The record's row is
-- locked (shared) and its guard taken until the change commits, so acceptance, which takes
-- both, either waits for the change and counts it (or fails to serialize with it), or comes
-- first and the change is refused. Both the record a row leaves and the one it comes to count.
-- Runs as the owner: the lock needs a right to change records that not every writer of
-- material rows has. A record being deleted is gone already when its rows go with it.
CREATE OR REPLACE FUNCTION accounts_dep.smena_gds_use_rules() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, public
    AS $$
DECLARE
    recs integer[];
    rec_id integer;
    rec_ok text;
BEGIN
    recs := ARRAY(SELECT DISTINCT r FROM unnest(CASE TG_OP
                                                    WHEN 'INSERT' THEN ARRAY[NEW.id_smena]
                                                    WHEN 'DELETE' THEN ARRAY[OLD.id_smena]
                                                    ELSE ARRAY[OLD.id_smena, NEW.id_smena]
                                                END) r
                  WHERE r IS NOT NULL ORDER BY r);
    FOREACH rec_id IN ARRAY recs LOOP
        SELECT s.ok INTO rec_ok FROM accounts_dep.smena s WHERE s.id = rec_id FOR SHARE;
        IF rec_ok = 'ok' THEN
            RAISE EXCEPTION 'Запись журнала № % уже принята: изменить её расход ТМЦ нельзя',
                rec_id;
        END IF;
    END LOOP;
    PERFORM accounts_dep.guard_rows('R', recs::bigint[]);
    RETURN CASE TG_OP WHEN 'DELETE' THEN OLD ELSE NEW END;
END
$$;
DROP TRIGGER IF EXISTS smena_gds_use_rules ON accounts_dep.smena_gds_use;
CREATE TRIGGER smena_gds_use_rules BEFORE INSERT OR UPDATE OR DELETE
    ON accounts_dep.smena_gds_use
    FOR EACH ROW EXECUTE FUNCTION accounts_dep.smena_gds_use_rules();

-- Acceptance of one shift record: the record is locked and its guard taken first, then its
-- material rows are counted, so none can come or go unseen between the count and the
-- acceptance. Runs with its owner's rights: the acceptance logins change no table themselves.
-- An accepted record stays as it is.
CREATE OR REPLACE FUNCTION accounts_dep.smena__accept_row_hwo(p_id bigint) RETURNS void
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, public
    AS $$
DECLARE
    rec_ok text;
BEGIN
    SELECT s.ok INTO rec_ok FROM accounts_dep.smena s WHERE s.id = p_id FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Запись журнала № % не найдена (возможно, она удалена)', p_id;
    END IF;
    IF rec_ok = 'ok' THEN
        RETURN;
    END IF;
    PERFORM accounts_dep.guard_rows('R', ARRAY[p_id]);
    IF NOT EXISTS (SELECT 1 FROM accounts_dep.smena_gds_use u WHERE u.id_smena = p_id) THEN
        RAISE EXCEPTION 'Не заведен расход ТМЦ!';
    END IF;
    UPDATE accounts_dep.smena SET ok = 'ok' WHERE id = p_id;
END
$$;

-- Division of a shift record's output among its brigade (rows of person_temp).
-- Rule: the members are the record's own worker and each distinct brigade person besides him.
-- With n members, every brigade member gets a share of kol_vo truncated to 6 decimals and
-- brak divided as a whole number (floor); the record's own worker keeps the rest, so the sums
-- of kol_vo and brak over the records stay exactly what was entered. Where the rest would give
-- the worker more rejects than pieces, the members' whole shares of brak grow just enough; where
-- they cannot, the division is refused. Hours are not divided:
-- each member worked the record's hours himself. Each member gets a new shift record, a copy of
-- the record (date, shift, item, operation, price, colour, requisition line, "no") with his
-- share, and his hours row for that day is brought up to date as the hours posting does.
-- Material rows stay with the original record. The brigade rows are removed afterwards, so a
-- second call divides nothing. Runs with its owner's rights: it marks its own statements for
-- the history, which no login may do.
CREATE OR REPLACE FUNCTION accounts_dep.divide_between_person(p_id_smena bigint) RETURNS void
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, public, pg_temp
    AS $$
DECLARE
    rec accounts_dep.smena%ROWTYPE;
    members integer[];
    n integer;
    share_qty numeric(28, 6);
    share_brak integer;
    member integer;
    day_col text;
    hours integer;
    updated bigint;
BEGIN
    SELECT * INTO rec FROM accounts_dep.smena WHERE id = p_id_smena FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Запись журнала № % не найдена', p_id_smena;
    END IF;
    -- What was accepted is paid as it was accepted: no share of it goes elsewhere.
    IF rec.ok = 'ok' THEN
        RAISE EXCEPTION 'Запись журнала № % уже принята: разделить её нельзя', p_id_smena;
    END IF;
    -- The history tells the division's changes from a clerk's by this row, which only the
    -- owner writes (history.sql).
    INSERT INTO accounts_dep.history_dividing (pid, xact, id_smena)
    VALUES (pg_backend_pid(), pg_current_xact_id(), p_id_smena);

    SELECT array_agg(DISTINCT m.w_id) INTO members
    FROM (SELECT CASE WHEN p.s_code ~ '^[0-9]+$' THEN p.s_code::integer END AS w_id
          FROM accounts_dep.person_temp pt
          JOIN cmn_contractor.person p ON p.id = pt.id_person
          WHERE pt.id_smena = p_id_smena) m
    WHERE m.w_id IS NOT NULL AND m.w_id IS DISTINCT FROM rec.w_id;

    n := coalesce(array_length(members, 1), 0) + 1;
    IF n > 1 THEN
        share_qty := trunc(coalesce(rec.kol_vo, 0) / n, 6);
        share_brak := coalesce(rec.brak, 0) / n;
        -- No part may hold more rejects than pieces: where the worker's rest would, the
        -- members take as many more whole rejects as it needs; where their shares cannot hold
        -- them either (rejects are whole, shares are not), the record is not divided.
        IF coalesce(rec.brak, 0) - share_brak * (n - 1)
           > coalesce(rec.kol_vo, 0) - share_qty * (n - 1) THEN
            share_brak := ceil((coalesce(rec.brak, 0)
                                - (coalesce(rec.kol_vo, 0) - share_qty * (n - 1))) / (n - 1));
            IF share_brak > share_qty THEN
                RAISE EXCEPTION 'Запись журнала № % не разделить между % работниками: у кого-то '
                                'брака было бы больше, чем изделий', p_id_smena, n;
            END IF;
        END IF;

        UPDATE accounts_dep.smena
        SET kol_vo = coalesce(rec.kol_vo, 0) - share_qty * (n - 1),
            brak = coalesce(rec.brak, 0) - share_brak * (n - 1)
        WHERE id = p_id_smena;

        day_col := 'd' || extract(day FROM rec.data)::integer;
        FOREACH member IN ARRAY members LOOP
            INSERT INTO accounts_dep.smena (w_id, i_id, o_id, cena, kol_vo, brak, data, smena,
                                            color, time, vvod, ok, prize, id_doc, id_doc_item,
                                            f_gds_qty_use, id_gds_use, id_cons_use)
            VALUES (member, rec.i_id, rec.o_id, rec.cena, share_qty, share_brak, rec.data,
                    rec.smena, rec.color, rec.time, now(), 'no', coalesce(rec.prize, 0),
                    rec.id_doc, rec.id_doc_item, 0, rec.id_gds_use, 0);

            -- The same locks as the program's hours posting: the month shared, then the
            -- (worker, shift number, month, year) row exclusively.
            PERFORM pg_advisory_xact_lock_shared(1213481282,
                (extract(year FROM rec.data)::integer * 12
                 + extract(month FROM rec.data)::integer - 1));
            PERFORM pg_advisory_xact_lock(
                (member::bigint << 32)
                | ((extract(year FROM rec.data)::bigint * 12
                    + extract(month FROM rec.data)::bigint - 1) * 16 + (rec.smena::bigint & 15)));
            SELECT coalesce(sum(s.time), 0) INTO hours
            FROM accounts_dep.smena s
            WHERE s.w_id = member AND s.smena = rec.smena AND s.data = rec.data;
            EXECUTE format('UPDATE accounts_dep.h_tabel SET %I = $1 WHERE w_id = $2 AND smena = $3'
                           ' AND month = $4 AND year = $5', day_col)
                USING hours, member, rec.smena::integer,
                      extract(month FROM rec.data)::integer, extract(year FROM rec.data)::integer;
            -- EXECUTE leaves FOUND as it was: the row count tells whether a row was there.
            GET DIAGNOSTICS updated = ROW_COUNT;
            IF updated = 0 THEN
                EXECUTE format('INSERT INTO accounts_dep.h_tabel (w_id, smena, month, year, %I)'
                               ' VALUES ($1, $2, $3, $4, $5)', day_col)
                    USING member, rec.smena::integer, extract(month FROM rec.data)::integer,
                          extract(year FROM rec.data)::integer, hours;
            END IF;
        END LOOP;
    END IF;

    DELETE FROM accounts_dep.person_temp WHERE id_smena = p_id_smena;
    DELETE FROM accounts_dep.history_dividing
    WHERE pid = pg_backend_pid() AND xact = pg_current_xact_id();
END
$$;

