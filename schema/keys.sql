-- Records keep what they name. A shift record names its worker by code (smena.w_id =
-- person.s_code read as a number), its item and operation by key; hours rows name the worker by
-- code, brigade rows by key, norms their operation, operations and processes their item. A key
-- or code that such a row uses does not change, for anyone, the owner included; one that nothing
-- uses changes as before. Loaded after rules.sql, and again by upgrade.sql: every statement
-- here replaces what it defines, so running it twice changes nothing.
--
--   a used key or code stays      trigger *_used_key on person, operation, inventory_items
--   a save and a key change       trigger *_keeps_named on the rows that name: the named row
--   meet                          is locked FOR KEY SHARE until the save commits
--
-- The refusals are the program's own texts: the program shows the server's message as it is.

SET client_min_messages = warning;

-- A shift record's worker is found by code on every save.
CREATE INDEX IF NOT EXISTS person_s_code ON cmn_contractor.person (s_code);

-- Locks the row that a save names (kind: worker by code, person, operation, item by key) for the
-- rest of the saving transaction, as a foreign key does. A key change waits for the save and
-- then sees its record; a save that waited for a key change finds the row gone and is refused
-- rather than name nothing. A key that names no row stays as it is (not this rule's concern).
CREATE OR REPLACE FUNCTION public.lock_named(p_kind text, p_key numeric) RETURNS void
    LANGUAGE plpgsql
    SET search_path = pg_catalog, public
    AS $$
DECLARE
    there boolean;
BEGIN
    IF p_key IS NULL THEN
        RETURN;
    END IF;
    CASE p_kind
    WHEN 'worker' THEN
        there := EXISTS (SELECT FROM cmn_contractor.person p WHERE p.s_code = p_key::text);
        PERFORM FROM cmn_contractor.person p WHERE p.s_code = p_key::text FOR KEY SHARE;
    WHEN 'person' THEN
        there := EXISTS (SELECT FROM cmn_contractor.person p WHERE p.id = p_key::integer);
        PERFORM FROM cmn_contractor.person p WHERE p.id = p_key::integer FOR KEY SHARE;
    WHEN 'operation' THEN
        there := EXISTS (SELECT FROM mnf_operation.operation o WHERE o.id = p_key::integer);
        PERFORM FROM mnf_operation.operation o WHERE o.id = p_key::integer FOR KEY SHARE;
    WHEN 'item' THEN
        there := EXISTS (SELECT FROM cmn_inventory_items.inventory_items i WHERE i.id = p_key);
        PERFORM FROM cmn_inventory_items.inventory_items i WHERE i.id = p_key FOR KEY SHARE;
    END CASE;
    IF there AND NOT FOUND THEN
        RAISE EXCEPTION '%', format(CASE p_kind
            WHEN 'operation' THEN 'Код операции техпроцесса %s только что изменен: выберите операцию заново'
            WHEN 'item' THEN 'Код изделия %s только что изменен: выберите изделие заново'
            ELSE 'Код работника %s только что изменен: выберите работника заново' END, p_key);
    END IF;
END
$$;

-- The rows that name: each insert, and each change of what a row names, locks the named rows.
-- Runs as the owner: the lock needs an update right on the named table that not every writer
-- has. Kept cheap for the journal's saves: an index lookup and a lock per name.
CREATE OR REPLACE FUNCTION public.keep_named_rows() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, public
    AS $$
BEGIN
    CASE TG_TABLE_NAME
    WHEN 'smena' THEN
        IF TG_OP = 'INSERT' OR NEW.w_id IS DISTINCT FROM OLD.w_id THEN
            PERFORM public.lock_named('worker', NEW.w_id);
        END IF;
        IF TG_OP = 'INSERT' OR NEW.i_id IS DISTINCT FROM OLD.i_id THEN
            PERFORM public.lock_named('item', NEW.i_id);
        END IF;
        IF TG_OP = 'INSERT' OR NEW.o_id IS DISTINCT FROM OLD.o_id THEN
            PERFORM public.lock_named('operation', NEW.o_id);
        END IF;
    WHEN 'h_tabel' THEN
        IF TG_OP = 'INSERT' OR NEW.w_id IS DISTINCT FROM OLD.w_id THEN
            PERFORM public.lock_named('worker', NEW.w_id);
        END IF;
    WHEN 'person_temp' THEN
        IF TG_OP = 'INSERT' OR NEW.id_person IS DISTINCT FROM OLD.id_person THEN
            PERFORM public.lock_named('person', NEW.id_person);
        END IF;
    ELSE  -- operations and processes name their item
        IF TG_OP = 'INSERT' OR NEW.id_inventory_items IS DISTINCT FROM OLD.id_inventory_items THEN
            PERFORM public.lock_named('item', NEW.id_inventory_items);
        END IF;
    END CASE;
    RETURN NEW;
END
$$;

DROP TRIGGER IF EXISTS smena_keeps_named ON accounts_dep.smena;
CREATE TRIGGER smena_keeps_named BEFORE INSERT OR UPDATE OF w_id, i_id, o_id
    ON accounts_dep.smena
    FOR EACH ROW EXECUTE FUNCTION public.keep_named_rows();
DROP TRIGGER IF EXISTS h_tabel_keeps_named ON accounts_dep.h_tabel;
CREATE TRIGGER h_tabel_keeps_named BEFORE INSERT OR UPDATE OF w_id ON accounts_dep.h_tabel
    FOR EACH ROW EXECUTE FUNCTION public.keep_named_rows();
DROP TRIGGER IF EXISTS person_temp_keeps_named ON accounts_dep.person_temp;
CREATE TRIGGER person_temp_keeps_named BEFORE INSERT OR UPDATE OF id_person
    ON accounts_dep.person_temp
    FOR EACH ROW EXECUTE FUNCTION public.keep_named_rows();
DROP TRIGGER IF EXISTS operation_keeps_named ON mnf_operation.operation;
CREATE TRIGGER operation_keeps_named BEFORE INSERT OR UPDATE OF id_inventory_items
    ON mnf_operation.operation
    FOR EACH ROW EXECUTE FUNCTION public.keep_named_rows();
DROP TRIGGER IF EXISTS proc_tech_keeps_named ON mnf_proc_tech.proc_tech;
CREATE TRIGGER proc_tech_keeps_named BEFORE INSERT OR UPDATE OF id_inventory_items
    ON mnf_proc_tech.proc_tech
    FOR EACH ROW EXECUTE FUNCTION public.keep_named_rows();
-- Norms name their operation through a foreign key, which locks it the same way.

-- A changed key or code that rows use is refused. Arguments: what a key taken over would name
-- (%s: the new value), then groups of four: the key column of the changed row, the referring
-- table, the referring column (compared as text, as the delete rule does), and the refusal.
-- The changed row is locked first, exclusively: a save naming it holds it FOR KEY SHARE, so the
-- change waits for the save to commit and then counts its record. A new value that rows name
-- already would make them name this row too; it is refused the same way, after the rows that
-- hold it now are locked. Only a transaction that reads the latest committed rows can count
-- them: under REPEATABLE READ or SERIALIZABLE a record saved after the transaction began stays
-- unseen, so the change fails there instead (SQLSTATE 40001) unless a refusal came first.
CREATE OR REPLACE FUNCTION public.refuse_key_change_if_used() RETURNS trigger
    LANGUAGE plpgsql
    SET search_path = pg_catalog, public
    AS $$
DECLARE
    old_row jsonb := to_jsonb(OLD);
    new_row jsonb := to_jsonb(NEW);
    i integer;
    key_column text;
    used boolean;
    changed boolean := false;
BEGIN
    FOR i IN 1 .. TG_NARGS - 1 BY 4 LOOP
        changed := changed OR old_row -> TG_ARGV[i] IS DISTINCT FROM new_row -> TG_ARGV[i];
    END LOOP;
    IF NOT changed THEN
        RETURN NEW;
    END IF;
    EXECUTE format('SELECT FROM %I.%I WHERE id = $1 FOR UPDATE', TG_TABLE_SCHEMA, TG_TABLE_NAME)
        USING OLD.id;
    FOR i IN 1 .. TG_NARGS - 1 BY 4 LOOP
        key_column := TG_ARGV[i];
        CONTINUE WHEN old_row -> key_column IS NOT DISTINCT FROM new_row -> key_column;
        EXECUTE format('SELECT EXISTS (SELECT FROM %s WHERE (%s)::text = $1)',
                       TG_ARGV[i + 1], TG_ARGV[i + 2])
            INTO used
            USING old_row ->> key_column;
        IF used THEN
            RAISE EXCEPTION '%', TG_ARGV[i + 3];
        END IF;
    END LOOP;
    FOR i IN 1 .. TG_NARGS - 1 BY 4 LOOP
        key_column := TG_ARGV[i];
        CONTINUE WHEN old_row -> key_column IS NOT DISTINCT FROM new_row -> key_column
                   OR new_row ->> key_column IS NULL;
        EXECUTE format('SELECT FROM %I.%I WHERE (%I)::text = $1 FOR UPDATE',
                       TG_TABLE_SCHEMA, TG_TABLE_NAME, key_column)
            USING new_row ->> key_column;
        EXECUTE format('SELECT EXISTS (SELECT FROM %s WHERE (%s)::text = $1)',
                       TG_ARGV[i + 1], TG_ARGV[i + 2])
            INTO used
            USING new_row ->> key_column;
        IF used THEN
            RAISE EXCEPTION '%', format(TG_ARGV[0], new_row ->> key_column);
        END IF;
    END LOOP;
    IF current_setting('transaction_isolation') <> 'read committed' THEN
        RAISE EXCEPTION 'Код изменяется только в транзакции READ COMMITTED: записи, сохраненные '
                        'после начала этой транзакции, ей не видны'
            USING ERRCODE = 'serialization_failure';
    END IF;
    RETURN NEW;
END
$$;

-- After person_set_code (triggers run in the order of their names), which makes a changed key
-- the code as well.
DROP TRIGGER IF EXISTS person_used_key ON cmn_contractor.person;
CREATE TRIGGER person_used_key BEFORE UPDATE OF id, s_code ON cmn_contractor.person
    FOR EACH ROW EXECUTE FUNCTION public.refuse_key_change_if_used(
        'Код %s уже указан в записях журнала или табеле, присвоить его работнику нельзя',
        's_code', 'accounts_dep.smena', 'w_id',
        'У работника есть записи в журнале, изменить его код нельзя',
        's_code', 'accounts_dep.h_tabel', 'w_id',
        'У работника есть часы в табеле, изменить его код нельзя',
        'id', 'accounts_dep.person_temp', 'id_person',
        'Работник включен в бригаду записи журнала, изменить его код нельзя');
DROP TRIGGER IF EXISTS operation_used_key ON mnf_operation.operation;
CREATE TRIGGER operation_used_key BEFORE UPDATE OF id ON mnf_operation.operation
    FOR EACH ROW EXECUTE FUNCTION public.refuse_key_change_if_used(
        'Код %s уже указан в записях журнала или нормативах, присвоить его операции нельзя',
        'id', 'accounts_dep.smena', 'o_id',
        'Операция техпроцесса есть в записях журнала, изменить ее код нельзя',
        'id', 'accounts_dep.norm', 'o_id',
        'У операции техпроцесса есть нормативы, изменить ее код нельзя');
DROP TRIGGER IF EXISTS inventory_items_used_key ON cmn_inventory_items.inventory_items;
CREATE TRIGGER inventory_items_used_key BEFORE UPDATE OF id
    ON cmn_inventory_items.inventory_items
    FOR EACH ROW EXECUTE FUNCTION public.refuse_key_change_if_used(
        'Код %s уже указан в записях журнала или техпроцессах, присвоить его изделию нельзя',
        'id', 'accounts_dep.smena', 'i_id',
        'Изделие есть в записях журнала, изменить его код нельзя',
        'id', 'mnf_operation.operation', 'id_inventory_items',
        'Изделие указано в операциях техпроцессов, изменить его код нельзя',
        'id', 'mnf_proc_tech.proc_tech', 'id_inventory_items',
        'Изделие указано в техпроцессах, изменить его код нельзя');
