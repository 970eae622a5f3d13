-- The specification lines the user added through the line dialog are marked,
-- so that a saved configuration carries them with its quote; the lines a
-- build makes are not (0).
ALTER TABLE report ADD COLUMN handmade INTEGER NOT NULL DEFAULT 0 CHECK (handmade IN (0, 1));
