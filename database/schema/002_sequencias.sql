-- Sequences: one row per sequence, as CREATE SEQUENCE makes them on the embedded database, so
-- that a later migration can add the sequences its subsystem draws with NEXT VALUE FOR.
CREATE TABLE IF NOT EXISTS KYX_Sequence (
    seq_name VARCHAR(128) PRIMARY KEY,
    seq_value BIGINT NOT NULL,
    seq_increment BIGINT NOT NULL
);
